// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The player on the session bus as the desktop's media controls look for it
// (MPRIS 2): the object /org/mpris/MediaPlayer2 with its two interfaces, under
// the name org.mpris.MediaPlayer2.lunohrai, or that name with
// ".instance<pid>" when another copy of the program holds it.
// Only the session's own bus (its address, or the user's bus socket) is used: without
// one nothing starts, and no bus is ever launched.

#include <QObject>
#include <QString>
#include <memory>

class MediaPlayerRemote;

class MprisBus : public QObject {
public:
    // Connects now; nullptr when the session has no bus.
    static std::unique_ptr<MprisBus> Start(MediaPlayerRemote& remote);
    ~MprisBus() override;

    static constexpr const char* ObjectPath = "/org/mpris/MediaPlayer2";

private:
    MprisBus(MediaPlayerRemote& remote, QString address);
    void connectToBus();

    MediaPlayerRemote& remote_;
    QString address_;
    QString connectionName_;
};
