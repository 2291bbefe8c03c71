// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tells assistive technology what changed in a control, while one listens:
// a name, a state, or the focus of a part that has no widget of its own
// (a button of a bar).

#include <QAccessible>

class QWidget;

void NotifyAccessible(QWidget* widget, QAccessible::Event type);
void NotifyAccessibleState(QWidget* widget, QAccessible::State changed);
// The same for the part `index` of the widget's interface.
void NotifyAccessiblePart(QWidget* widget, int index, QAccessible::Event type);
void NotifyAccessiblePartState(QWidget* widget, int index, QAccessible::State changed);
