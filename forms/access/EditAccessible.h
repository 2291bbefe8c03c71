// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A one-line edit as assistive technology sees it: a text with its stored
// name and the text the line holds. The editing widget is made when the edit
// is first used; a screen reader asking about a line that can be seen is such
// a use, and from then on the editing widget's own interface answers for it.

#include "forms/access/ControlAccessible.h"

class TEdit;

class EditAccessible : public ControlAccessible {
public:
    explicit EditAccessible(TEdit* edit);

    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString& text) override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType t) override;
    // The editing widget is the line itself, not a part of it.
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

private:
    QAccessibleInterface* line() const;
    TEdit* edit_;
};
