// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/session/MediaPlayerRemote.h"

#include "forms/controls/TMediaPlayer.h"
#include "forms/core/TApplication.h"
#include "forms/session/MediaKeys.h"
#include "forms/session/MprisBus.h"

#include <QTimer>

void MediaPlayerRemote::Attach(TMediaPlayer* player) {
    // The new remote is parented to the bar's widget in its constructor, and that widget deletes
    // it.
    new MediaPlayerRemote(player);
}

// player_ is set before keys_ and bus_, because both take *this and the bus's adaptors read
// Player() as they are made. bus_ is null when the session has no bus.
MediaPlayerRemote::MediaPlayerRemote(TMediaPlayer* player)
    : QObject(player->Widget()), player_(player), keys_(std::make_unique<MediaKeys>(*this)),
      bus_(MprisBus::Start(*this)) {}

MediaPlayerRemote::~MediaPlayerRemote() = default;

void MediaPlayerRemote::Run(Command command) {
    switch (command) {
    case Command::Play:
        player_->ClickButton(btPlay);
        break;
    case Command::Pause:
        // Pause on a paused device would resume it: the bar's face toggles,
        // the command does not.
        if (player_->Mode() == mpPlaying) player_->ClickButton(btPause);
        break;
    case Command::PlayPause:
        // The choice follows the mode: Playing gives Pause, and Paused or Stopped gives Play.
        player_->ClickButton(player_->Mode() == mpPlaying ? btPause : btPlay);
        break;
    case Command::Stop:
        player_->ClickButton(btStop);
        break;
    }
}

void MediaPlayerRemote::Queue(Command command) {
    // With this as context, the queued call is dropped if the remote is destroyed first.
    QTimer::singleShot(0, this, [this, command] { Run(command); });
}

TForm* MediaPlayerRemote::form() const {
    // The walk goes up the owners to the nearest form, since the bar may sit inside another
    // component. It returns null when there is none.
    for (TComponent* c = player_->Owner(); c; c = c->Owner())
        if (auto* form = dynamic_cast<TForm*>(c)) return form;
    return nullptr;
}

void MediaPlayerRemote::Raise() {
    QTimer::singleShot(0, this, [this] {
        // This is deferred to an event of its own, like Queue, so a bus caller gets its answer
        // before the window changes.
        if (TForm* f = form()) Application->CallHandler([f](TObject*) { f->Show(); }, f);
    });
}

void MediaPlayerRemote::Quit() {
    QTimer::singleShot(0, this, [this] {
        if (TForm* f = form()) Application->CallHandler([f](TObject*) { f->Close(); }, f);
    });
}
