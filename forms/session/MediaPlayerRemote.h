// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The media player bar as the desktop drives it from outside the window: the
// media keys, and the media controls of the session bus (MPRIS). Each of their
// commands is a click on one of the bar's faces, through the same press as the
// pointer's, and does nothing where that face is greyed. It drives the bar
// only through the bar's own commands (ClickButton, ButtonClickable, Mode,
// WatchState ...); the bar knows nothing of it.

#include <QObject>
#include <memory>

class TMediaPlayer;
class TForm;
class MediaKeys;
class MprisBus;

class MediaPlayerRemote : public QObject {
public:
    enum class Command { Play, Pause, PlayPause, Stop };

    // Gives a bar its remote, owned by the bar's widget: it goes with the bar.
    static void Attach(TMediaPlayer* player);
    ~MediaPlayerRemote() override;

    TMediaPlayer& Player() const { return *player_; }
    // Runs a command now, as a click would.
    void Run(Command command);
    // Runs a command as an event of its own, after the caller has returned (a
    // bus method answers first; an error box the click may show waits for no
    // caller).
    void Queue(Command command);
    // Shows and activates the bar's window.
    void Raise();
    // Closes the bar's window as the program's Exit command does.
    void Quit();

private:
    explicit MediaPlayerRemote(TMediaPlayer* player);
    TForm* form() const;

    TMediaPlayer* player_;
    std::unique_ptr<MediaKeys> keys_;
    std::unique_ptr<MprisBus> bus_;
};
