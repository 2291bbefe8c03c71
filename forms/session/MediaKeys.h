// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The keyboard's media keys (Play, Pause, Play/Pause, Stop) while a window of
// the program has the keyboard: each runs the remote's command, as a click on
// the bar's face.

#include <QObject>

class MediaPlayerRemote;

class MediaKeys : public QObject {
public:
    explicit MediaKeys(MediaPlayerRemote& remote);
    ~MediaKeys() override;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    MediaPlayerRemote& remote_;
};
