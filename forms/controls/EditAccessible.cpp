#include "forms/controls/EditAccessible.h"

#include "forms/controls/TEdit.h"

#include <QLineEdit>

EditAccessible::EditAccessible(TEdit* edit)
    : ControlAccessible(edit, QAccessible::EditableText), edit_(edit) {}

QAccessibleInterface* EditAccessible::line() const {
    return QAccessible::queryAccessibleInterface(edit_->LineEdit());
}

QString EditAccessible::text(QAccessible::Text t) const {
    return line()->text(t);
}

void EditAccessible::setText(QAccessible::Text t, const QString& text) {
    line()->setText(t, text);
}

QAccessible::State EditAccessible::state() const {
    return line()->state();
}

void* EditAccessible::interface_cast(QAccessible::InterfaceType t) {
    return line()->interface_cast(t);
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
