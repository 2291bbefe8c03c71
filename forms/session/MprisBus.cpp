// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/session/MprisBus.h"

#include "forms/desktop/SessionBus.h"
#include "forms/session/MprisPlayer.h"
#include "forms/session/MprisRoot.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <unistd.h>

std::unique_ptr<MprisBus> MprisBus::Start(MediaPlayerRemote& remote) {
    // Only the bus the session has: Qt's own session bus would let the
    // D-Bus library launch a bus of its own when there is none.
    const QString address = QString::fromStdString(SessionBusAddress());
    if (address.isEmpty()) return nullptr;
    return std::unique_ptr<MprisBus>(new MprisBus(remote, address));
}

MprisBus::MprisBus(MediaPlayerRemote& remote, QString address)
    : remote_(remote), address_(std::move(address)),
      connectionName_(QStringLiteral("lunohrai-mpris")) {
    connectToBus();
}

MprisBus::~MprisBus() {
    QDBusConnection::disconnectFromBus(connectionName_);
}

void MprisBus::connectToBus() {
    QDBusConnection bus = QDBusConnection::connectToBus(address_, connectionName_);
    if (!bus.isConnected() || !bus.interface()) return; // the desktop goes without
    // The object first: whoever sees the name appear may ask it at once.
    new MprisRoot(this, remote_);
    new MprisPlayer(this, remote_, connectionName_);
    bus.registerObject(QLatin1String(ObjectPath), this, QDBusConnection::ExportAdaptors);
    if (!bus.registerService(QStringLiteral("org.mpris.MediaPlayer2.lunohrai")))
        bus.registerService(
            QStringLiteral("org.mpris.MediaPlayer2.lunohrai.instance%1").arg(getpid()));
}
