// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/access/AnimateAccessible.h"

#include "forms/controls/TAnimate.h"

AnimateAccessible::AnimateAccessible(TAnimate* animate)
    : ControlAccessible(animate, QAccessible::Animation), animate_(animate) {}

// The animated flag is read from the control each time state is asked, so it follows play and
// stop.
QAccessible::State AnimateAccessible::state() const {
    QAccessible::State s = ControlAccessible::state();
    s.animated = animate_->GetActive();
    return s;
}
