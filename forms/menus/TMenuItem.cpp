// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/menus/TMenuItem.h"

#include "forms/core/Exceptions.h"
#include "forms/core/TApplication.h"
#include "forms/graphics/Glyph.h"
#include "forms/menus/TPopupMenu.h"

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

TMenuItem::~TMenuItem() {
    // The holding menu is told to drop this item, so it keeps no pointer to a destroyed item.
    if (menu_) menu_->RemoveItem(this);
}

void TMenuItem::Click() {
    // A disabled item, or one without a handler, does nothing.
    if (!enabled_ || !OnClick) return;
    // Without an Application object the handler is called directly, and anything it throws goes to
    // whoever called Click.
    if (Application)
        Application->CallHandler(OnClick, this);
    else
        OnClick(this);
}

// Returns true for the names handled here; any other name goes to TComponent.
bool TMenuItem::SetProperty(const QString& name, const LayoutValue& value) {
    if (name == QLatin1String("Caption"))
        caption_ = value.Str();
    else if (name == QLatin1String("ShortCut"))
        shortCut_ = value.Int();
    else if (name == QLatin1String("Enabled"))
        enabled_ = value.Bool();
    else if (name == QLatin1String("Default"))
        default_ = value.Bool();
    else if (name == QLatin1String("Hint"))
        hint_ = value.Str();
    else if (name == QLatin1String("Bitmap")) {
        // A picture that is not there is a fault of the layout, reported with
        // its file and line; reading it waits until the menu shows it.
        if (!PictureReadable(value.Str()))
            throw ELayoutValueError{QStringLiteral("Cannot load picture %1").arg(value.Str())};
        // Only readability was checked above; clearing bitmap_ makes the next Bitmap() read the
        // new path.
        bitmapPath_ = value.Str();
        bitmap_ = QImage();
    } else
        return TComponent::SetProperty(name, value);
    return true;
}

const QImage& TMenuItem::Bitmap() const {
    // While the read gives a null image, each call tries the file again.
    if (bitmap_.isNull() && !bitmapPath_.isEmpty())
        bitmap_ = TransparentByBottomLeft(ReadPicture(bitmapPath_));
    return bitmap_;
}

bool TMenuItem::SetEvent(const QString& name, TNotifyEvent handler) {
    // OnClick is the only event; for any other name it returns false and keeps the current
    // handler.
    if (name != QLatin1String("OnClick")) return false;
    OnClick = std::move(handler);
    return true;
}
