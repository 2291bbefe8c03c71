// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/access/AccessibleFactory.h"

#include "forms/access/AnimateAccessible.h"
#include "forms/access/ControlAccessible.h"
#include "forms/access/EditAccessible.h"
#include "forms/access/FormAccessible.h"
#include "forms/access/ImageAccessible.h"
#include "forms/access/MediaBarAccessible.h"
#include "forms/access/MenuAccessible.h"
#include "forms/access/SpeedButtonAccessible.h"
#include "forms/controls/TAnimate.h"
#include "forms/controls/TEdit.h"
#include "forms/controls/TImage.h"
#include "forms/controls/TLabel.h"
#include "forms/controls/TMediaPlayer.h"
#include "forms/controls/TPanel.h"
#include "forms/controls/TSpeedButton.h"
#include "forms/core/TForm.h"
#include "forms/menus/MenuWindow.h"

#include <QAccessible>

namespace {
// A control's interface by its class; nullptr for a control the toolkit
// describes well itself.
QAccessibleInterface* interfaceOf(TControl* control) {
    // The first successful cast wins, so a class derived from another listed class must be tested
    // before it.
    if (auto* button = dynamic_cast<TSpeedButton*>(control))
        return new SpeedButtonAccessible(button);
    if (auto* bar = dynamic_cast<TMediaPlayer*>(control)) return new MediaBarAccessible(bar);
    if (auto* edit = dynamic_cast<TEdit*>(control)) return new EditAccessible(edit);
    if (auto* animate = dynamic_cast<TAnimate*>(control)) return new AnimateAccessible(animate);
    if (auto* image = dynamic_cast<TImage*>(control)) return new ImageAccessible(image);
    if (auto* label = dynamic_cast<TLabel*>(control))
        return new ControlAccessible(label, QAccessible::StaticText,
                                     [label] { return label->GetCaption(); });
    if (auto* panel = dynamic_cast<TPanel*>(control))
        return new ControlAccessible(panel, QAccessible::Pane,
                                     [panel] { return panel->GetCaption(); });
    if (auto* form = dynamic_cast<TForm*>(control)) return new FormAccessible(form);
    return nullptr;
}

// The toolkit asks once for each class name in an object's class chain, the
// most derived first; a control's own widget answers at the first question.
QAccessibleInterface* controlInterface(const QString&, QObject* object) {
    // Objects that are not widgets get nullptr, which leaves them to the toolkit's own interfaces.
    if (!object || !object->isWidgetType()) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    // Menu windows are checked before the control lookup and get their own interface.
    if (auto* menu = dynamic_cast<MenuWindow*>(widget)) return new MenuAccessible(menu);
    TControl* control = TControl::FromWidget(widget);
    // A widget that maps to a control but is not that control's main widget gets nullptr, so it
    // keeps the toolkit's default interface.
    if (!control || control->Widget() != widget) return nullptr;
    return interfaceOf(control);
}
} // namespace

void InstallAccessibleFactory() {
    // A function-local static is set up once even across threads, so later calls do not register
    // the factory a second time.
    static const bool installed = [] {
        QAccessible::installFactory(controlInterface);
        return true;
    }();
    (void)installed;
}
