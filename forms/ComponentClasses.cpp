// SPDX-License-Identifier: GPL-3.0-or-later
// The classes a stored layout may name.

#include "forms/controls/TAnimate.h"
#include "forms/controls/TEdit.h"
#include "forms/controls/TFileListBox.h"
#include "forms/controls/TImage.h"
#include "forms/controls/TLabel.h"
#include "forms/controls/TMediaPlayer.h"
#include "forms/controls/TPanel.h"
#include "forms/controls/TSpeedButton.h"
#include "forms/controls/TTimer.h"
#include "forms/core/LayoutReader.h"
#include "forms/menus/TMenuItem.h"
#include "forms/menus/TPopupMenu.h"
#include "forms/opendialog/TOpenDialog.h"

namespace {
// Gives every listed class a creator of one shared signature, so that the table can hold them all;
// each builds its object with the given owner.
template <class T> TComponent* make(TComponent* owner) {
    return new T(owner);
}

struct ComponentClass {
    const char* name;
    TComponent* (*create)(TComponent* owner);
};
// The names a layout may hold, each beside its creator; a name listed twice would only ever reach
// its first entry.
constexpr ComponentClass classes[] = {
    {"TSpeedButton", make<TSpeedButton>},
    {"TFileListBox", make<TFileListBox>},
    {"TAnimate", make<TAnimate>},
    {"TEdit", make<TEdit>},
    {"TMediaPlayer", make<TMediaPlayer>},
    {"TTimer", make<TTimer>},
    {"TXPManifest", make<TXPManifest>},
    {"TPopupMenu", make<TPopupMenu>},
    {"TMenuItem", make<TMenuItem>},
    {"TPanel", make<TPanel>},
    {"TLabel", make<TLabel>},
    {"TImage", make<TImage>},
    {"TOpenDialog", make<TOpenDialog>},
};
} // namespace

TComponent* CreateComponent(const QString& className, TComponent* owner) {
    // Compares the whole name exactly, letter case included, against each entry in table order.
    for (const auto& c : classes)
        if (className == QLatin1String(c.name)) return c.create(owner);
    // A name not in the table makes nothing, and the caller gets nullptr.
    return nullptr;
}
