// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An animation control as assistive technology sees it: an animation named
// for what it shows (its stored name), animated while it plays.

#include "forms/access/ControlAccessible.h"

class TAnimate;

class AnimateAccessible : public ControlAccessible {
public:
    explicit AnimateAccessible(TAnimate* animate);
    QAccessible::State state() const override;

private:
    TAnimate* animate_;
};
