// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/access/FormAccessible.h"

#include "forms/core/TForm.h"

#include <QApplication>

// The role is fixed when the interface is made, so a later change of border style does not change
// it.
FormAccessible::FormAccessible(TForm* form)
    : ControlAccessible(form, form->BorderStyle() == TFormBorderStyle::bsDialog
                                  ? QAccessible::Dialog
                                  : QAccessible::Window) {}

// Any open pop-up in the application clears active, not only a menu of this form.
QAccessible::State FormAccessible::state() const {
    QAccessible::State s = ControlAccessible::state();
    if (QApplication::activePopupWidget()) s.active = false;
    return s;
}
