// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The interfaces of the parts of a control that have no widget of their own
// (a bar's buttons, a menu's entries), by index: each is made when first
// asked for and registered with the toolkit for as long as its holder lives,
// so that a part keeps its identity for assistive technology.

#include <QAccessible>
#include <functional>
#include <utility>
#include <vector>

class AccessibleParts {
public:
    explicit AccessibleParts(std::function<QAccessibleInterface*(int index)> make);
    ~AccessibleParts();
    AccessibleParts(const AccessibleParts&) = delete;
    AccessibleParts& operator=(const AccessibleParts&) = delete;

    // The part at an index below `count`, made now if it was not yet; else nullptr.
    QAccessibleInterface* At(int index, int count) const;
    // The index of a part among the first `count`, or -1.
    int IndexOf(const QAccessibleInterface* part, int count) const;

private:
    std::function<QAccessibleInterface*(int)> make_;
    mutable std::vector<QAccessible::Id> ids_;
};

// An interface whose children are such parts: child() and indexOfChild()
// answer from them; the interface says how many there are now (childCount).
template <class Base> class WithAccessibleParts : public Base {
public:
    template <class... Args>
    explicit WithAccessibleParts(std::function<QAccessibleInterface*(int index)> make,
                                 Args&&... base)
        : Base(std::forward<Args>(base)...), parts_(std::move(make)) {}

    QAccessibleInterface* child(int index) const override {
        return parts_.At(index, this->childCount());
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return parts_.IndexOf(child, this->childCount());
    }

private:
    AccessibleParts parts_;
};
