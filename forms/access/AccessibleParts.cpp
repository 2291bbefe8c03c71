// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/access/AccessibleParts.h"

#include <QAccessibleInterface>

AccessibleParts::AccessibleParts(std::function<QAccessibleInterface*(int index)> make)
    : make_(std::move(make)) {}

// Unregisters and deletes every part made so far, so none outlives the holder that made it.
AccessibleParts::~AccessibleParts() {
    for (const QAccessible::Id id : ids_)
        QAccessible::deleteAccessibleInterface(id);
}

// Parts are made in index order up to the one asked for. Asking for 3 first makes 0 to 3. Made
// parts stay when count shrinks later.
QAccessibleInterface* AccessibleParts::At(int index, int count) const {
    if (index < 0 || index >= count) return nullptr;
    while (ids_.size() <= size_t(index))
        ids_.push_back(QAccessible::registerAccessibleInterface(make_(int(ids_.size()))));
    return QAccessible::accessibleInterface(ids_[size_t(index)]);
}

// Only parts already made are searched, so a part never asked for gives -1.
int AccessibleParts::IndexOf(const QAccessibleInterface* part, int count) const {
    for (size_t i = 0; i < ids_.size() && int(i) < count; ++i)
        if (QAccessible::accessibleInterface(ids_[i]) == part) return int(i);
    return -1;
}
