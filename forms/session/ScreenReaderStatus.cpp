// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/session/ScreenReaderStatus.h"

#include "forms/core/TApplication.h"
#include "forms/desktop/SessionBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace {
// Where the accessibility bus launcher answers: ask() reads, and propertiesChanged() follows, the
// one property named below, through the standard properties interface.
const char* const launcher = "org.a11y.Bus";
const char* const launcherPath = "/org/a11y/bus";
const char* const statusInterface = "org.a11y.Status";
const char* const screenReaderProperty = "ScreenReaderEnabled";
const char* const propertiesInterface = "org.freedesktop.DBus.Properties";
} // namespace

void ScreenReaderStatus::Start() {
    // Only the bus the session has: Qt's own session bus would let the D-Bus
    // library launch a bus of its own when there is none.
    const QString address = QString::fromStdString(SessionBusAddress());
    // The object is parented to the application instance and no pointer to it is kept, so it lives
    // until the application object is destroyed.
    if (!address.isEmpty()) new ScreenReaderStatus(address);
}

ScreenReaderStatus::ScreenReaderStatus(QString address)
    : QObject(QCoreApplication::instance()),
      connectionName_(QStringLiteral("lunohrai-screen-reader")) {
    // A connection of its own under a fixed name: ask() reaches it again by this name and the
    // destructor closes it by the same name.
    QDBusConnection bus = QDBusConnection::connectToBus(address, connectionName_);
    // Then no signal, watcher or question is set up, and the application is never told anything
    // from here.
    if (!bus.isConnected()) return; // the desktop goes without
    // Subscribes only to changes sent by the launcher's object; the interface they concern is
    // sorted out in propertiesChanged().
    bus.connect(QLatin1String(launcher), QLatin1String(launcherPath),
                QLatin1String(propertiesInterface), QStringLiteral("PropertiesChanged"), this,
                SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    // A launcher that starts later is asked then; one that ends takes the
    // screen reader with it.
    auto* watcher = new QDBusServiceWatcher(QLatin1String(launcher), bus,
                                            QDBusServiceWatcher::WatchForOwnerChange, this);
    // Asks again whenever a process takes the launcher's name, so a launcher started after the
    // program is still heard.
    connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] { ask(); });
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, [] { tell(false); });
    // The first question, asked at once for a launcher that already runs.
    ask();
}

ScreenReaderStatus::~ScreenReaderStatus() {
    QDBusConnection::disconnectFromBus(connectionName_);
}

void ScreenReaderStatus::ask() {
    QDBusMessage get =
        QDBusMessage::createMethodCall(QLatin1String(launcher), QLatin1String(launcherPath),
                                       QLatin1String(propertiesInterface), QStringLiteral("Get"));
    get << QLatin1String(statusInterface) << QLatin1String(screenReaderProperty);
    get.setAutoStartService(false); // a launcher that does not run stays so
    // Asynchronous, so the event loop never blocks on the launcher; the answer arrives through the
    // watcher below.
    const QDBusPendingCall call = QDBusConnection(connectionName_).asyncCall(get);
    auto* reply = new QDBusPendingCallWatcher(call, this);
    // The watcher is parented to this object and deletes itself once the answer is in; an error
    // reply, such as no launcher, leaves the status as it was.
    connect(reply, &QDBusPendingCallWatcher::finished, this, [](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<QDBusVariant> answer = *w;
        w->deleteLater();
        if (answer.isValid()) tell(answer.value().variant().toBool());
    });
}

void ScreenReaderStatus::propertiesChanged(const QString& interface, const QVariantMap& changed,
                                           const QStringList& invalidated) {
    // Other interfaces on the same object also send PropertiesChanged; those are ignored.
    if (interface != QLatin1String(statusInterface)) return;
    const QString name = QLatin1String(screenReaderProperty);
    // A new value travels with the signal; a property that is only invalidated carries none, so it
    // is asked for again.
    if (changed.contains(name))
        tell(changed.value(name).toBool());
    else if (invalidated.contains(name))
        ask();
}

void ScreenReaderStatus::tell(bool runs) {
    // Without an application object the status is dropped.
    if (Application) Application->SetScreenReaderRuns(runs);
}
