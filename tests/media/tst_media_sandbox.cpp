// SPDX-License-Identifier: GPL-3.0-or-later
// What the decoder of a playing device can reach: the program plays a file
// with a sound server of its own and the session's addresses in its
// environment; the host's decoder shows its locks in /proc, holds none of
// those addresses, and each of its Unix sockets leads to itself or its host.

#include "MediaFixtures.h"
#include "media/MciLayer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <map>
#include <set>
#include <unistd.h>

using namespace media_test;

namespace {

// The socket inodes a process holds.
std::set<qulonglong> socketsOf(pid_t pid) {
    std::set<qulonglong> sockets;
    const QString folder = QStringLiteral("/proc/%1/fd").arg(pid);
    static const QRegularExpression socket(QStringLiteral("^socket:\\[(\\d+)\\]$"));
    for (const QString& fd : QDir(folder).entryList(QDir::Files | QDir::System)) {
        char target[256];
        const ssize_t size =
            readlink(QFile::encodeName(folder + '/' + fd).constData(), target, sizeof target);
        if (size <= 0) continue;
        const auto match = socket.match(QString::fromLatin1(target, int(size)));
        if (match.hasMatch()) sockets.insert(match.captured(1).toULongLong());
    }
    return sockets;
}

// Each Unix socket's peer, by inode, as the kernel reports them.
std::map<qulonglong, qulonglong> unixPeers() {
    std::map<qulonglong, qulonglong> peers;
    QProcess ss;
    ss.start("ss", {"-x", "-a", "-n", "-H"});
    if (!ss.waitForFinished(10000)) return peers;
    // Netid State Recv-Q Send-Q Local-Address Port Peer-Address Port
    for (const QByteArray& line : ss.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 8) peers[fields[5].toULongLong()] = fields[7].toULongLong();
    }
    return peers;
}

pid_t decoderOf(pid_t host) {
    const QString children = QStringLiteral("/proc/%1/task/%1/children").arg(host);
    QFile file(children);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& word : file.readAll().simplified().split(' ')) {
        const pid_t pid = word.toInt();
        if (pid > 0 && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid))
                           .symLinkTarget()
                           .endsWith(QLatin1String("/lunohrai-media-decoder")))
            return pid;
    }
    return 0;
}

} // namespace

class MediaSandbox : public QObject {
    Q_OBJECT

private:
    QTemporaryDir music_;

private slots:
    void initTestCase() {
        QVERIFY(music_.isValid());
        QVERIFY(makeMedia(music_.filePath("tone.wav"), 3000));
        QVERIFY(makeMedia(music_.filePath("clip.avi"), 3000));
        // What a desktop session hands its programs; the decoder is to get none.
        for (const char* name :
             {"DBUS_SESSION_BUS_ADDRESS", "SSH_AUTH_SOCK", "XAUTHORITY", "WAYLAND_DISPLAY"})
            qputenv(name, "unix:path=/nowhere");
    }

    void aPlayingDecoderReachesNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("sound") << "tone.wav";
        QTest::newRow("pictures") << "clip.avi";
    }
    void aPlayingDecoderReachesNothing() {
        QFETCH(QString, name);
        MCIDEVICEID device = 0;
        QCOMPARE(openFile(music_.filePath(name), device), MCIERR_NONE);
        QCOMPARE(mciSendCommandA(device, MCI_PLAY, MCI_FLAGS_NONE), MCIERR_NONE);
        const pid_t host = MciLayer::instance().hostOf(device);
        QVERIFY(host > 0);
        const pid_t decoder = decoderOf(host);
        QVERIFY(decoder > 0);

        QFile status(QStringLiteral("/proc/%1/status").arg(decoder));
        QVERIFY(status.open(QIODevice::ReadOnly));
        const QByteArray text = status.readAll();
        QVERIFY2(text.contains("\nNoNewPrivs:\t1\n"), text.constData());
        QVERIFY2(text.contains("\nSeccomp:\t2\n"), text.constData());

        QFile environ(QStringLiteral("/proc/%1/environ").arg(decoder));
        QVERIFY(environ.open(QIODevice::ReadOnly));
        const QByteArray variables = environ.readAll();
        for (const char* gone :
             {"DBUS_", "DISPLAY", "WAYLAND_", "PULSE_", "XAUTHORITY", "SSH_AUTH_SOCK", "HOME="})
            QVERIFY2(!variables.contains(gone), variables.constData());

        // Each socket leads to the decoder itself (GStreamer's wake-ups) or
        // to its host (the channel): to no server.
        const std::set<qulonglong> own = socketsOf(decoder), hosts = socketsOf(host);
        const auto peers = unixPeers();
        QVERIFY(!own.empty());
        for (const qulonglong socket : own) {
            const auto peer = peers.find(socket);
            QVERIFY2(peer != peers.end(), qPrintable(QString::number(socket)));
            QVERIFY2(own.count(peer->second) || hosts.count(peer->second),
                     qPrintable(QStringLiteral("%1 -> %2").arg(socket).arg(peer->second)));
        }
        QCOMPARE(mciSendCommandA(device, MCI_CLOSE, MCI_WAIT), MCIERR_NONE);
    }
};

QTEST_GUILESS_MAIN(MediaSandbox)
#include "tst_media_sandbox.moc"
