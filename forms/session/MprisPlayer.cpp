// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/session/MprisPlayer.h"

#include "forms/controls/TMediaPlayer.h"
#include "forms/session/MediaPlayerRemote.h"
#include "forms/session/MprisBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

MprisPlayer::MprisPlayer(QObject* object, MediaPlayerRemote& remote, QString connectionName)
    : QDBusAbstractAdaptor(object), remote_(remote), connectionName_(std::move(connectionName)),
      lastAnnounced_(announced()) {
    // Every state change of the bar schedules an announcement.
    remote_.Player().WatchState(this, [this] { stateChanged(); });
}

QString MprisPlayer::PlaybackStatus() const {
    switch (remote_.Player().Mode()) {
    case mpPlaying:
        return QStringLiteral("Playing");
    case mpPaused:
        return QStringLiteral("Paused");
    default:
        return QStringLiteral("Stopped");
    }
}

QVariantMap MprisPlayer::Metadata() const {
    const TMediaPlayer& player = remote_.Player();
    // With no open device, only the MPRIS no-track id is reported.
    if (!player.DeviceOpen())
        return {
            {QStringLiteral("mpris:trackid"),
             QVariant::fromValue(QDBusObjectPath("/org/mpris/MediaPlayer2/TrackList/NoTrack"))}};
    // Each open device is a track of its own.
    QVariantMap metadata{
        {QStringLiteral("mpris:trackid"),
         QVariant::fromValue(
             QDBusObjectPath(QStringLiteral("/ua/lunohrai/Track/%1").arg(player.DeviceID())))},
        {QStringLiteral("xesam:title"), QFileInfo(player.GetFileName()).fileName()},
        {QStringLiteral("xesam:url"), QUrl::fromLocalFile(player.GetFileName()).toString()}};
    // A length of 0 is left out. The value is widened before the multiplication, so 90000 becomes
    // 90000000 microseconds with no 32-bit overflow.
    if (const std::uint32_t length = player.Length())
        metadata.insert(QStringLiteral("mpris:length"), qlonglong(length) * 1000);
    return metadata;
}

qlonglong MprisPlayer::Position() const {
    // This is widened and scaled the same way as the length in Metadata.
    return qlonglong(remote_.Player().Position()) * 1000;
}

bool MprisPlayer::CanPlay() const {
    return remote_.Player().ButtonClickable(btPlay);
}

bool MprisPlayer::CanPause() const {
    return remote_.Player().ButtonClickable(btPause);
}

bool MprisPlayer::CanControl() const {
    const TMediaPlayer& player = remote_.Player();
    // True when any of the three faces can be clicked.
    return player.ButtonClickable(btPlay) || player.ButtonClickable(btPause) ||
           player.ButtonClickable(btStop);
}

void MprisPlayer::Play() {
    // Each command is queued, so the bus call is answered before the click and any box it shows.
    remote_.Queue(MediaPlayerRemote::Command::Play);
}

void MprisPlayer::Pause() {
    remote_.Queue(MediaPlayerRemote::Command::Pause);
}

void MprisPlayer::PlayPause() {
    remote_.Queue(MediaPlayerRemote::Command::PlayPause);
}

void MprisPlayer::Stop() {
    remote_.Queue(MediaPlayerRemote::Command::Stop);
}

// Only these five properties are compared and announced; Position, Rate and Volume never appear in
// PropertiesChanged.
QVariantMap MprisPlayer::announced() const {
    return {{QStringLiteral("PlaybackStatus"), PlaybackStatus()},
            {QStringLiteral("Metadata"), Metadata()},
            {QStringLiteral("CanPlay"), CanPlay()},
            {QStringLiteral("CanPause"), CanPause()},
            {QStringLiteral("CanControl"), CanControl()}};
}

void MprisPlayer::stateChanged() {
    // A press changes several faces at once: one announcement after it.
    if (announcing_) return;
    announcing_ = true;
    QTimer::singleShot(0, this, &MprisPlayer::announce);
}

void MprisPlayer::announce() {
    announcing_ = false;
    const QVariantMap now = announced();
    QVariantMap changed;
    // A key that is missing from lastAnnounced_ gives an invalid QVariant, which differs from any
    // value, so it is reported.
    for (auto it = now.begin(); it != now.end(); ++it)
        if (lastAnnounced_.value(it.key()) != it.value()) changed.insert(it.key(), it.value());
    // The baseline is stored even when nothing changed, so it always matches the last state
    // examined.
    lastAnnounced_ = now;
    if (changed.isEmpty()) return;
    QDBusMessage signal = QDBusMessage::createSignal(
        QLatin1String(MprisBus::ObjectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"));
    // The arguments are the interface name, the changed properties, and an empty list of
    // invalidated ones.
    signal << QStringLiteral("org.mpris.MediaPlayer2.Player") << changed << QStringList();
    // The signal is sent on the connection that MprisBus opened under this name; the adaptor holds
    // no connection object of its own.
    QDBusConnection(connectionName_).send(signal);
}
