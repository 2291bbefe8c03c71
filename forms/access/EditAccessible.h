// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A one-line edit as assistive technology sees it. The editing widget is made
// when the edit comes into view or is first used, and as soon as assistive
// technology asks the line anything; until then the line answers for itself
// (to a caller in the program): an editable text with its stored name and
// the text it holds. Once made, the editing widget is what takes the focus
// and moves the caret, so it is the editable text a screen reader meets,
// named as the line: the line holds it as its one child, a filler with no
// name of its own, so that the focused object is one its parent lists.

#include "forms/access/ControlAccessible.h"

class TEdit;

class EditAccessible : public ControlAccessible {
public:
    explicit EditAccessible(TEdit* edit);

    QAccessible::Role role() const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString& text) override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void* interface_cast(QAccessible::InterfaceType t) override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

private:
    // The editing widget's interface, or nullptr while it is not made.
    QAccessibleInterface* line() const;
    TEdit* edit_;
};
