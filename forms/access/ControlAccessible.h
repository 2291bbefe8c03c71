// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The interface through which assistive technology sees a control: a role,
// a name (the control's caption where it has one, otherwise the name of its
// own stored with the layout), a description (by default its hint) and the
// states of its widget.

#include <QAccessibleWidget>
#include <functional>

class TControl;

class ControlAccessible : public QAccessibleWidget {
public:
    ControlAccessible(TControl* control, QAccessible::Role role,
                      std::function<QString()> caption = {});
    QString text(QAccessible::Text t) const override;

    // Runs a press once the toolkit's call has returned, as a click would
    // run: a handler may hold a modal dialog open, and the caller must not
    // wait for it.
    static void QueuePress(QObject* context, std::function<void()> press);

protected:
    TControl* Control() const { return control_; }

private:
    TControl* control_;
    std::function<QString()> caption_;
};
