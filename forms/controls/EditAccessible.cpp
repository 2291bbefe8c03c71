#include "forms/controls/EditAccessible.h"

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
    if (QAccessibleInterface* l = line()) return l->text(t);
    return t == QAccessible::Value ? edit_->GetText() : ControlAccessible::text(t);
}

void EditAccessible::setText(QAccessible::Text t, const QString& text) {
    if (QAccessibleInterface* l = line()) l->setText(t, text);
}

QAccessible::State EditAccessible::state() const {
    QAccessibleInterface* l = line();
    return l ? l->state() : ControlAccessible::state();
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
