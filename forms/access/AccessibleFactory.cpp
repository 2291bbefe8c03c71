// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/access/AccessibleFactory.h"

#include "forms/core/TControl.h"

#include <QAccessible>

namespace {
// The toolkit asks once for each class name in an object's class chain, the
// most derived first; a control's own widget answers at the first question.
QAccessibleInterface* controlInterface(const QString&, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    TControl* control = TControl::FromWidget(widget);
    if (!control || control->Widget() != widget) return nullptr;
    return control->CreateAccessible();
}
} // namespace

void InstallAccessibleFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(controlInterface);
        return true;
    }();
    (void)installed;
}
