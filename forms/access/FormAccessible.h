// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A form as assistive technology sees it: a frame (a dialog for the dialog
// border style) named by its title. While a pop-up menu is open the menu has
// the keyboard, not the form: the form is not active then, so that opening a
// menu is not told as the form coming to the front again, which would make a
// screen reader speak the window over the menu's first item.

#include "forms/access/ControlAccessible.h"

class TForm;

class FormAccessible : public ControlAccessible {
public:
    explicit FormAccessible(TForm* form);
    QAccessible::State state() const override;
};
