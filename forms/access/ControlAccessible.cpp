// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/access/ControlAccessible.h"

#include "forms/core/TControl.h"

ControlAccessible::ControlAccessible(TControl* control, QAccessible::Role role,
                                     std::function<QString()> caption)
    : QAccessibleWidget(control->Widget(), role), control_(control), caption_(std::move(caption)) {}

QString ControlAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Name && caption_) {
        const QString caption = caption_();
        if (!caption.isEmpty()) return caption;
    }
    return QAccessibleWidget::text(t);
}

void ControlAccessible::QueuePress(QObject* context, std::function<void()> press) {
    QMetaObject::invokeMethod(context, std::move(press), Qt::QueuedConnection);
}
