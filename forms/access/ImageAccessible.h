// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An image control as assistive technology sees it: an image with its stored
// name and a description of the picture.

#include "forms/access/ControlAccessible.h"

class TImage;

class ImageAccessible : public ControlAccessible, public QAccessibleImageInterface {
public:
    explicit ImageAccessible(TImage* image);
    void* interface_cast(QAccessible::InterfaceType t) override;

    QString imageDescription() const override;
    QSize imageSize() const override;
    QPoint imagePosition() const override;
};
