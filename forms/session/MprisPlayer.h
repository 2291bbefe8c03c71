// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// org.mpris.MediaPlayer2.Player: the bar's state as the desktop's media
// controls show it, and its commands. PlaybackStatus is the device's mode;
// CanPlay and CanPause are the Play and Pause faces' states, CanControl
// whether any of Play, Pause and Stop is usable; Play, Pause, PlayPause and
// Stop are clicks on the bar. There is no next or previous track and no
// seeking. A change of what the desktop shows is announced by
// PropertiesChanged as soon as the event that made it has been handled.

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QVariantMap>

class MediaPlayerRemote;

class MprisPlayer : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(double Rate READ Rate)
    Q_PROPERTY(double MinimumRate READ Rate)
    Q_PROPERTY(double MaximumRate READ Rate)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(double Volume READ Volume)
    Q_PROPERTY(qlonglong Position READ Position)
    Q_PROPERTY(bool CanGoNext READ CanGoNext)
    Q_PROPERTY(bool CanGoPrevious READ CanGoPrevious)
    Q_PROPERTY(bool CanPlay READ CanPlay)
    Q_PROPERTY(bool CanPause READ CanPause)
    Q_PROPERTY(bool CanSeek READ CanSeek)
    Q_PROPERTY(bool CanControl READ CanControl)

public:
    MprisPlayer(QObject* object, MediaPlayerRemote& remote, QString connectionName);

    QString PlaybackStatus() const;
    double Rate() const { return 1.0; }
    QVariantMap Metadata() const;
    double Volume() const { return 1.0; }
    qlonglong Position() const; // microseconds
    bool CanGoNext() const { return false; }
    bool CanGoPrevious() const { return false; }
    bool CanPlay() const;
    bool CanPause() const;
    bool CanSeek() const { return false; }
    bool CanControl() const;

public Q_SLOTS:
    void Play();
    void Pause();
    void PlayPause();
    void Stop();
    void Next() {}
    void Previous() {}
    void Seek(qlonglong) {}
    void SetPosition(const QDBusObjectPath&, qlonglong) {}
    void OpenUri(const QString&) {}

Q_SIGNALS:
    void Seeked(qlonglong position);

private:
    // What PropertiesChanged reports, as last announced.
    QVariantMap announced() const;
    void stateChanged();
    void announce();

    MediaPlayerRemote& remote_;
    QString connectionName_;
    QVariantMap lastAnnounced_;
    bool announcing_ = false;
};
