// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A speed button as assistive technology sees it: a push button named by its
// caption, or by its own stored name when it shows a picture or nothing, with
// a Press action that does what a click does.

#include "forms/access/ControlAccessible.h"

class TSpeedButton;

class SpeedButtonAccessible : public ControlAccessible {
public:
    explicit SpeedButtonAccessible(TSpeedButton* button);
    QStringList actionNames() const override;
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString& name) const override;

private:
    TSpeedButton* button_;
};
