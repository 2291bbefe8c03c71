// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/access/ControlAccessible.h"

#include "forms/core/TControl.h"

ControlAccessible::ControlAccessible(TControl* control, QAccessible::Role role,
                                     std::function<QString()> caption)
    : QAccessibleWidget(control->Widget(), role), control_(control), caption_(std::move(caption)) {}

// Name uses the caption first, then the stored name. Description uses the stored description. If
// the result is empty, or for any other text, the widget's default answer is given.
QString ControlAccessible::text(QAccessible::Text t) const {
    QString own;
    if (t == QAccessible::Name) {
        if (caption_) own = caption_();
        if (own.isEmpty()) own = control_->AccessibleName();
    } else if (t == QAccessible::Description) {
        own = control_->AccessibleDescription();
    }
    return own.isEmpty() ? QAccessibleWidget::text(t) : own;
}

// Queued on the context object's thread. If the context is destroyed before the queue runs, the
// press is dropped.
void ControlAccessible::QueuePress(QObject* context, std::function<void()> press) {
    QMetaObject::invokeMethod(context, std::move(press), Qt::QueuedConnection);
}
