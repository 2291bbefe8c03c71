// SPDX-License-Identifier: GPL-3.0-or-later
// Sound really reaches a sound server: the test starts a PulseAudio server
// of its own with a null sink (in private folders), plays through the media
// layer and listens on the sink's monitor. Pause and stop cork the stream at
// once (a corked stream is silent whatever it has buffered); close removes it.
//
// The stream is named for mixers: the program, its icon and the file. This
// test is skipped where PulseAudio is not installed.

#include "MediaFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace media_test;

class MediaSound : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_, home_, runtime_, programHome_;
    QProcess server_;

    QProcessEnvironment serverEnvironment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home_.path());
        environment.insert("XDG_RUNTIME_DIR", runtime_.path());
        environment.remove("PULSE_SERVER");
        return environment;
    }

    QString pactl(const QStringList& args) const {
        QProcess tool;
        tool.setProcessEnvironment(serverEnvironment());
        tool.start("pactl", args);
        tool.waitForFinished(5000);
        return QString::fromUtf8(tool.readAllStandardOutput());
    }
    // Whether the first stream named for a file is corked ("yes" or "no"),
    // or nothing without one: a spare host warming up makes an unnamed
    // stream for a moment, which is not a file's.
    QString corked() const {
        const QStringList inputs = pactl({"list", "sink-inputs"}).split("Sink Input #");
        static const QRegularExpression named("media\\.name = \"[^\"]+\""),
            corkedLine("Corked: (\\w+)");
        for (const QString& input : inputs)
            if (input.contains(named)) return corkedLine.match(input).captured(1);
        return QString();
    }

    // Listens on the null sink's monitor until a tone is heard or the time is up.
    bool hearSound(int timeoutMs) const {
        QProcess listener;
        listener.setProcessEnvironment(serverEnvironment());
        listener.start("parec", {"-d", "lunohrai_test.monitor", "--raw", "--format=s16le",
                                 "--channels=1", "--rate=8000"});
        if (!listener.waitForStarted(5000)) return false;
        QElapsedTimer clock;
        clock.start();
        bool heard = false;
        while (!heard && clock.elapsed() < timeoutMs) {
            listener.waitForReadyRead(100);
            const QByteArray data = listener.readAllStandardOutput();
            for (int i = 0; i + 1 < data.size(); i += 2)
                heard |= std::abs(qFromLittleEndian<qint16>(data.constData() + i)) > 1000;
        }
        listener.kill();
        listener.waitForFinished(2000);
        return heard;
    }

    bool startServer() {
        server_.setProcessEnvironment(serverEnvironment());
        server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server_.start("pulseaudio", {"-n", "--daemonize=no", "--exit-idle-time=-1",
                                     "--load=module-native-protocol-unix",
                                     "--load=module-null-sink sink_name=lunohrai_test"});
        if (!server_.waitForStarted(5000)) return false;
        const QString socket = runtime_.filePath("pulse/native");
        QElapsedTimer clock;
        clock.start();
        while (!QFileInfo::exists(socket) && clock.elapsed() < 10000)
            QTest::qWait(50);
        return QFileInfo::exists(socket);
    }

    void stopServer() {
        if (server_.state() == QProcess::NotRunning) return;
        server_.terminate();
        if (!server_.waitForFinished(5000)) server_.kill();
        server_.waitForFinished(2000);
    }

    static constexpr int shortLengths[] = {100, 300, 800};
    QString shortFile(int ms) const { return dir_.filePath(QString("short%1.wav").arg(ms)); }

    static MCIERROR send(MCIDEVICEID device, MciCommand command) {
        return mciSendCommandA(device, command, MCI_WAIT);
    }

private slots:
    void initTestCase() {
        if (QStandardPaths::findExecutable("pulseaudio").isEmpty() ||
            QStandardPaths::findExecutable("pactl").isEmpty() ||
            QStandardPaths::findExecutable("parec").isEmpty())
            QSKIP("PulseAudio is not installed");
        QVERIFY(dir_.isValid() && home_.isValid() && runtime_.isValid());
        QVERIFY(makeMedia(dir_.filePath("long.wav"), 20000));
        for (const int ms : shortLengths)
            QVERIFY(makeMedia(shortFile(ms), ms));
        QVERIFY(startServer());
        // The media host finds the server where PulseAudio clients look. It
        // runs with a home folder of its own, which must stay empty.
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
        qunsetenv("PULSE_SERVER");
        QVERIFY(programHome_.isValid());
        MciPictureOwner owner;
        owner.appId = "lunohrai-test";
        mciSetPictureOwner(owner);
        qputenv("HOME", programHome_.path().toLocal8Bit());
        for (const char* name :
             {"XDG_CACHE_HOME", "XDG_CONFIG_HOME", "GST_REGISTRY", "PULSE_COOKIE"})
            qunsetenv(name);
    }

    void cleanupTestCase() { stopServer(); }

    void playsIntoTheServerAndPauseCorks() {
        MCIDEVICEID device = 0;
        QCOMPARE(openFile(dir_.filePath("long.wav"), device), MCIERR_NONE);
        QCOMPARE(mciSendCommandA(device, MCI_PLAY, MCI_FLAGS_NONE), MCIERR_NONE);
        QTRY_COMPARE_WITH_TIMEOUT(corked(), QString("no"), 3000);
        const QString streams = pactl({"list", "sink-inputs"});
        QVERIFY(streams.contains(QString::fromUtf8("application.name = \"Лунограй\"")));
        QVERIFY(streams.contains("application.icon_name = \"lunohrai-test\""));
        QVERIFY(streams.contains("media.name = \"long.wav\""));
        QVERIFY(hearSound(5000));

        QCOMPARE(send(device, MCI_PAUSE), MCIERR_NONE);
        QCOMPARE(corked(), QString("yes"));
        QCOMPARE(mciSendCommandA(device, MCI_RESUME, MCI_FLAGS_NONE), MCIERR_NONE);
        QTRY_COMPARE_WITH_TIMEOUT(corked(), QString("no"), 2000);
        QCOMPARE(send(device, MCI_STOP), MCIERR_NONE);
        QCOMPARE(corked(), QString("yes"));

        QCOMPARE(send(device, MCI_CLOSE), MCIERR_NONE);
        QTRY_COMPARE_WITH_TIMEOUT(corked(), QString(), 2000);
    }

    // Play after the end, pressed again and again on short files, always
    // plays to the end (the sound server's stream is made anew each time).
    // The 200-press loop is in bench_media (replay).
    void playAfterTheEndAlwaysEnds() {
        int stalled = 0;
        for (const int ms : shortLengths) {
            MCIDEVICEID device = 0;
            QCOMPARE(openFile(shortFile(ms), device), MCIERR_NONE);
            stalled += stalledReplays(device, 10, 3000);
            QCOMPARE(send(device, MCI_CLOSE), MCIERR_NONE);
        }
        QCOMPARE(stalled, 0);
    }

    // A host made ready ahead holds a connection to the sound server; the
    // server restarted since (an update, a crash), the file still plays.
    void playsAfterTheServerRestartedUnderAReadyHost() {
        mciPrepareHost();
        // Ready: the host is connected, its warm-up's stream gone.
        QTRY_VERIFY_WITH_TIMEOUT(pactl({"list", "clients"}).contains(QString::fromUtf8("Лунограй")),
                                 10000);
        QTRY_COMPARE_WITH_TIMEOUT(corked(), QString(), 5000);
        QTest::qWait(300);
        stopServer();
        QVERIFY(startServer());

        MCIDEVICEID device = 0;
        QCOMPARE(openFile(dir_.filePath("long.wav"), device), MCIERR_NONE);
        QCOMPARE(mciSendCommandA(device, MCI_PLAY, MCI_FLAGS_NONE), MCIERR_NONE);
        QTRY_COMPARE_WITH_TIMEOUT(corked(), QString("no"), 3000);
        QVERIFY(hearSound(5000));
        QCOMPARE(send(device, MCI_CLOSE), MCIERR_NONE);
    }

    void theHomeFolderStaysEmpty() {
        // Neither GStreamer's plugin cache nor a PulseAudio cookie lands there.
        QCOMPARE(QDir(programHome_.path())
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }
};

QTEST_GUILESS_MAIN(MediaSound)
#include "tst_media_sound.moc"
