// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An open menu of the program as assistive technology sees it: a pop-up menu
// with one item per entry, in the menu's order (separators too). An item is
// named by its caption alone, with no access-key marker and no shortcut; the
// shortcut is the key binding of its Press action, which does what choosing
// the item does. The highlighted item is the focused one: the menu tells of
// it as the highlight moves, by the entry's index.

#include "forms/access/AccessibleParts.h"

#include <QAccessibleWidget>

class MenuWindow;

class MenuAccessible : public WithAccessibleParts<QAccessibleWidget> {
public:
    explicit MenuAccessible(MenuWindow* menu);

    // One entry for each of the menu's, by index: the menu is filled again
    // at each opening.
    int childCount() const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

private:
    MenuWindow* menu_;
};
