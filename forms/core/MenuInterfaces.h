// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the core classes ask of the menus, which live in a room above them:
// a form opens its controls' popup menus, and disables its object menu item.

#include <QPoint>

class PopupMenuInterface {
public:
    // Opens the menu with its top-left corner at a screen point.
    virtual void Popup(QPoint screenPos) = 0;

protected:
    ~PopupMenuInterface() = default;
};

class MenuItemInterface {
public:
    virtual void SetEnabled(const bool& enabled) = 0;

protected:
    ~MenuItemInterface() = default;
};
