// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/access/EditAccessible.h"

#include "forms/controls/TEdit.h"

#include <QLineEdit>

EditAccessible::EditAccessible(TEdit* edit)
    : ControlAccessible(edit, QAccessible::EditableText), edit_(edit) {}

// Assistive technology that asks meets the editing widget: the line makes it
// at once, before answering, so that every answer agrees with the next.
QAccessibleInterface* EditAccessible::line() const {
    QLineEdit* made = QAccessible::isActive() ? edit_->LineEdit() : edit_->MadeLineEdit();
    return made ? QAccessible::queryAccessibleInterface(made) : nullptr;
}

QAccessible::Role EditAccessible::role() const {
    return line() ? QAccessible::Client : ControlAccessible::role();
}

QString EditAccessible::text(QAccessible::Text t) const {
    if (line()) return {}; // the editing widget speaks, with the line's texts
    return t == QAccessible::Value ? edit_->GetText() : ControlAccessible::text(t);
}

void EditAccessible::setText(QAccessible::Text t, const QString& text) {
    if (t == QAccessible::Value && !line()) edit_->SetText(text);
}

QAccessible::State EditAccessible::state() const {
    QAccessible::State s = ControlAccessible::state();
    // Until the editing widget is made, the host holds the line's place in
    // the tab order; then the editing widget takes the focus, not the host.
    s.focusable = !line();
    s.editable = !line();
    return s;
}

QStringList EditAccessible::actionNames() const {
    return line() ? QStringList() : ControlAccessible::actionNames();
}

void* EditAccessible::interface_cast(QAccessible::InterfaceType t) {
    return line() ? nullptr : ControlAccessible::interface_cast(t);
}

int EditAccessible::childCount() const {
    return line() ? 1 : 0;
}

QAccessibleInterface* EditAccessible::child(int index) const {
    return index == 0 ? line() : nullptr;
}

int EditAccessible::indexOfChild(const QAccessibleInterface* child) const {
    return child && child == line() ? 0 : -1;
}

QAccessibleInterface* EditAccessible::childAt(int x, int y) const {
    QAccessibleInterface* l = line();
    return l && l->rect().contains(x, y) ? l : nullptr;
}

QAccessibleInterface* EditAccessible::focusChild() const {
    QAccessibleInterface* l = line();
    return l && l->state().focused ? l : nullptr;
}
