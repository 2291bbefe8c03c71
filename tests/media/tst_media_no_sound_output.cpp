// SPDX-License-Identifier: GPL-3.0-or-later
// No sound output at all: no sound server answers and no ALSA device can be
// opened (an ALSA configuration that defines none, whatever cards the machine
// has). A file with only sound fails to open with its own error and text, and
// no device stays open; a video still opens and plays its pictures, without
// sound. Once a sound server runs where the program looks for one, the next
// open plays at that server.

#include "MediaFixtures.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace media_test;

class MediaNoSoundOutput : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_, server_state_;
    QProcess server_;
    QString socket() const { return dir_.filePath("pulse-native"); }
    QString path(const QString& name) const { return dir_.filePath(name); }

    QString soundStreams() {
        QProcess tool;
        tool.start("pactl", {"list", "sink-inputs"});
        tool.waitForFinished(5000);
        return QString::fromUtf8(tool.readAllStandardOutput());
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid() && server_state_.isValid());
        for (const char* name : {"tone.wav", "tone.mp3", "tone.mid", "clip.avi"})
            QVERIFY(makeMedia(path(name), 1500));
        QFile alsa(path("alsa.conf"));
        QVERIFY(alsa.open(QIODevice::WriteOnly));
        alsa.close();
        qputenv("ALSA_CONFIG_PATH", QFile::encodeName(alsa.fileName()));
        // The server's address is known; nothing listens there yet.
        qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(socket()));
    }

    void cleanupTestCase() {
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            if (!server_.waitForFinished(5000)) server_.kill();
        }
    }

    void soundAloneFailsToOpen_data() {
        QTest::addColumn<QString>("name");
        for (const char* name : {"tone.wav", "tone.mp3", "tone.mid"})
            QTest::newRow(name) << QString(name);
    }
    void soundAloneFailsToOpen() {
        QFETCH(QString, name);
        MCIDEVICEID device = 0;
        QCOMPARE(openFile(path(name), device), MCIERR_NO_SOUND_OUTPUT);
        QCOMPARE(device, MCIDEVICEID(0));
        QCOMPARE(errorText(MCIERR_NO_SOUND_OUTPUT),
                 QString("No sound output can be opened: no sound server answers and no sound "
                         "card can be used."));
    }

    void picturesStillPlay() {
        QCOMPARE(faultPlayingToTheEnd(path("clip.avi"), 1500 + 8000), QString());
    }

    void theNextOpenPlaysOnceAServerRuns() {
        if (QStandardPaths::findExecutable("pulseaudio").isEmpty() ||
            QStandardPaths::findExecutable("pactl").isEmpty())
            QSKIP("PulseAudio is not installed");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", server_state_.path());
        environment.insert("XDG_RUNTIME_DIR", server_state_.path());
        environment.remove("PULSE_SERVER");
        server_.setProcessEnvironment(environment);
        server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server_.start(
            "pulseaudio",
            {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
             "--load=module-native-protocol-unix socket=" + socket() + " auth-anonymous=1",
             "--load=module-null-sink sink_name=test"});
        QVERIFY(server_.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket()), 10000);

        MCIDEVICEID device = 0;
        QCOMPARE(openFile(path("tone.wav"), device), MCIERR_NONE);
        QCOMPARE(mciSendCommandA(device, MCI_PLAY, MCI_FLAGS_NONE), MCIERR_NONE);
        QTRY_VERIFY_WITH_TIMEOUT(soundStreams().contains("media.name = \"tone.wav\""), 5000);
        QCOMPARE(mciSendCommandA(device, MCI_CLOSE, MCI_WAIT), MCIERR_NONE);
    }
};

QTEST_GUILESS_MAIN(MediaNoSoundOutput)
#include "tst_media_no_sound_output.moc"
