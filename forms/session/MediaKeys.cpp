// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/session/MediaKeys.h"

#include "forms/core/TApplication.h"
#include "forms/session/MediaPlayerRemote.h"

#include <QKeyEvent>
#include <optional>

namespace {
// Only these four keys map to a command; any other key gives nullopt and goes on to the widgets.
std::optional<MediaPlayerRemote::Command> commandOf(int key) {
    switch (key) {
    case Qt::Key_MediaPlay:
        return MediaPlayerRemote::Command::Play;
    case Qt::Key_MediaPause:
        return MediaPlayerRemote::Command::Pause;
    case Qt::Key_MediaTogglePlayPause:
        return MediaPlayerRemote::Command::PlayPause;
    case Qt::Key_MediaStop:
        return MediaPlayerRemote::Command::Stop;
    default:
        return std::nullopt;
    }
}
} // namespace

MediaKeys::MediaKeys(MediaPlayerRemote& remote) : remote_(remote) {
    // The filter joins the application's key routes, which show it keys ahead of the widgets.
    TApplication::AddKeyRoute(this);
}

bool MediaKeys::eventFilter(QObject* receiver, QEvent* event) {
    // A key reaches the window system's window first, then the focused
    // widget: it is taken once, at the widget.
    if (event->type() != QEvent::KeyPress || !receiver->isWidgetType()) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const auto command = commandOf(key->key());
    if (!command) return false;
    // Auto-repeats are swallowed without running, so holding Play/Pause toggles once. They still
    // return true, so no widget acts on the key either.
    if (!key->isAutoRepeat()) remote_.Run(*command);
    return true;
}
