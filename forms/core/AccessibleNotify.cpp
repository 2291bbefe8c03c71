// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/core/AccessibleNotify.h"

#include <QAccessibleInterface>
#include <QWidget>

namespace {
// Interfaces are made only when asked for: without a listener none are.
QAccessibleInterface* partOf(QWidget* widget, int index) {
    // Returns null when no listener is active, when the widget has no interface, or when index
    // names no child.
    if (!QAccessible::isActive()) return nullptr;
    QAccessibleInterface* whole = QAccessible::queryAccessibleInterface(widget);
    return whole ? whole->child(index) : nullptr;
}
} // namespace

void NotifyAccessible(QWidget* widget, QAccessible::Event type) {
    // Returns before building the event, so without a listener a notice costs only this check.
    if (!QAccessible::isActive()) return;
    QAccessibleEvent event(widget, type);
    QAccessible::updateAccessibility(&event);
}

void NotifyAccessibleState(QWidget* widget, QAccessible::State changed) {
    if (!QAccessible::isActive()) return;
    QAccessibleStateChangeEvent event(widget, changed);
    QAccessible::updateAccessibility(&event);
}

void NotifyAccessiblePart(QWidget* widget, int index, QAccessible::Event type) {
    // The event is built on the child's interface rather than the widget, so the listener learns
    // which part changed; nothing is sent when partOf gives null.
    if (QAccessibleInterface* part = partOf(widget, index)) {
        QAccessibleEvent event(part, type);
        QAccessible::updateAccessibility(&event);
    }
}

void NotifyAccessiblePartState(QWidget* widget, int index, QAccessible::State changed) {
    if (QAccessibleInterface* part = partOf(widget, index)) {
        QAccessibleStateChangeEvent event(part, changed);
        QAccessible::updateAccessibility(&event);
    }
}
