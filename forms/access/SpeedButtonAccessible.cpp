// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/access/SpeedButtonAccessible.h"

#include "forms/controls/TSpeedButton.h"

SpeedButtonAccessible::SpeedButtonAccessible(TSpeedButton* button)
    : ControlAccessible(button, QAccessible::Button, [button] { return button->GetCaption(); }),
      button_(button) {}

QStringList SpeedButtonAccessible::actionNames() const {
    return {pressAction()};
}

// A click reaches only a shown, enabled button.
void SpeedButtonAccessible::doAction(const QString& name) {
    if (name != pressAction() || !widget()->isVisible() || !widget()->isEnabled()) return;
    QueuePress(widget(), [button = button_] { button->Click(); });
}

// Speed buttons have no keyboard access.
QStringList SpeedButtonAccessible::keyBindingsForAction(const QString&) const {
    return {};
}
