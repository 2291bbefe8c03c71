// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/access/ImageAccessible.h"

#include "forms/controls/TImage.h"

#include <QWidget>

ImageAccessible::ImageAccessible(TImage* image) : ControlAccessible(image, QAccessible::Graphic) {}

void* ImageAccessible::interface_cast(QAccessible::InterfaceType t) {
    if (t == QAccessible::ImageInterface) return static_cast<QAccessibleImageInterface*>(this);
    return ControlAccessible::interface_cast(t);
}

QString ImageAccessible::imageDescription() const {
    return text(QAccessible::Description);
}

// The picture fills the box from its top-left corner; what does not fit is cut off.
QSize ImageAccessible::imageSize() const {
    return widget()->size();
}

QPoint ImageAccessible::imagePosition() const {
    return widget()->mapToGlobal(QPoint(0, 0));
}
