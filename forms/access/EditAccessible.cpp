// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/access/EditAccessible.h"

#include "forms/controls/TEdit.h"

#include <QLineEdit>

EditAccessible::EditAccessible(TEdit* edit)
    : ControlAccessible(edit, QAccessible::EditableText), edit_(edit) {}

// While its form is still being made or stays hidden, the line answers for
// itself: its editing widget is made only once the line can be seen or used.
QAccessibleInterface* EditAccessible::line() const {
    if (!widget()->isVisible()) return nullptr;
    return QAccessible::queryAccessibleInterface(edit_->LineEdit());
}

QString EditAccessible::text(QAccessible::Text t) const {
    // The name and description are the line's own, stored with the layout,
    // whenever its editing widget was made.
    if (t == QAccessible::Name || t == QAccessible::Description) return ControlAccessible::text(t);
    if (QAccessibleInterface* l = line()) return l->text(t);
    return t == QAccessible::Value ? edit_->GetText() : ControlAccessible::text(t);
}

void EditAccessible::setText(QAccessible::Text t, const QString& text) {
    if (QAccessibleInterface* l = line()) l->setText(t, text);
}

QAccessible::State EditAccessible::state() const {
    if (QAccessibleInterface* l = line()) return l->state();
    // The host hands its place in the tab order to the editing widget once
    // that is made; the line as a whole stays focusable either way.
    QAccessible::State s = ControlAccessible::state();
    s.focusable = true;
    return s;
}

void* EditAccessible::interface_cast(QAccessible::InterfaceType t) {
    QAccessibleInterface* l = line();
    return l ? l->interface_cast(t) : ControlAccessible::interface_cast(t);
}

int EditAccessible::childCount() const {
    return 0;
}

QAccessibleInterface* EditAccessible::child(int) const {
    return nullptr;
}

int EditAccessible::indexOfChild(const QAccessibleInterface*) const {
    return -1;
}

QAccessibleInterface* EditAccessible::childAt(int, int) const {
    return nullptr;
}

QAccessibleInterface* EditAccessible::focusChild() const {
    return nullptr;
}
