// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The keyboard's media keys (Play, Pause, Play/Pause, Stop) while a window of
// the program has the keyboard: each runs the remote's command, as a click on
// the bar's face. A key route of the application: it sees every key ahead
// of the widgets, and is dropped when it goes.

#include <QObject>

class MediaPlayerRemote;

class MediaKeys : public QObject {
public:
    explicit MediaKeys(MediaPlayerRemote& remote);

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    MediaPlayerRemote& remote_;
};
