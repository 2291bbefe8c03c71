// SPDX-License-Identifier: GPL-3.0-or-later
// A video plays in a window of the media host's own (no surface is ever
// given): the test starts an X server (Xvfb) of its own and finds the window
// there. A display that does not answer does not fail the open: the sound
// plays and the picture goes nowhere.

#include "MediaFixtures.h"
#include "media/MciLayer.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

using namespace media_test;

class MediaVideo : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QProcess xserver_;
    QByteArray display_;

    QString onDisplay(const QString& program, const QStringList& arguments) const {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", QString::fromLatin1(display_));
        tool.setProcessEnvironment(environment);
        tool.start(program, arguments);
        tool.waitForFinished(5000);
        return QString::fromUtf8(tool.readAllStandardOutput());
    }
    QString windows() const { return onDisplay("xwininfo", {"-root", "-tree"}); }

    void verifyPlaysToTheEnd(const QString& file) {
        MCIDEVICEID device = 0;
        QCOMPARE(openFile(file, device), MCIERR_NONE);
        QCOMPARE(capability(device, MCI_GETDEVCAPS_HAS_VIDEO), 1u);
        NoticeRecorder notices;
        QCOMPARE(playNotifying(device, notices), MCIERR_NONE);
        QVERIFY(notices.waitFor(1, 10000));
        QCOMPARE(notices.notices[0].kind, MCI_NOTIFY_SUCCESSFUL);
        QCOMPARE(mciSendCommandA(device, MCI_CLOSE, MCI_WAIT), MCIERR_NONE);
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        QVERIFY(makeMedia(dir_.filePath("clip.avi"), 2000));
        if (QStandardPaths::findExecutable("Xvfb").isEmpty() ||
            QStandardPaths::findExecutable("xwininfo").isEmpty())
            return;
        // Xvfb picks a free display and writes its number to the pipe. It
        // must not reset when its last client leaves: a sink that tried the
        // display and let go would have the next connection refused.
        int pipeEnds[2];
        QVERIFY(pipe(pipeEnds) == 0);
        xserver_.setChildProcessModifier([fd = pipeEnds[1]] { dup2(fd, 3); });
        xserver_.start("Xvfb", {"-displayfd", "3", "-screen", "0", "640x480x24", "-nolisten", "tcp",
                                "-noreset"});
        QVERIFY(xserver_.waitForStarted(5000));
        ::close(pipeEnds[1]);
        char number[16] = {};
        QVERIFY(read(pipeEnds[0], number, sizeof number - 1) > 0);
        ::close(pipeEnds[0]);
        display_ = ":" + QByteArray(number).trimmed();
    }

    void cleanupTestCase() {
        MciLayer::shutdown();
        if (display_.isEmpty()) return;
        xserver_.terminate();
        xserver_.waitForFinished(5000);
    }

    void pictureInAWindowOfItsOwn() {
        if (display_.isEmpty()) QSKIP("Xvfb and xwininfo are not installed");
        qputenv("DISPLAY", display_);
        MciLayer::shutdown();
        MCIDEVICEID device = 0;
        QCOMPARE(openFile(dir_.filePath("clip.avi"), device), MCIERR_NONE);
        QCOMPARE(mciSendCommandA(device, MCI_PLAY, MCI_FLAGS_NONE), MCIERR_NONE);
        QTRY_VERIFY_WITH_TIMEOUT(windows().contains(QString::fromUtf8("\"Лунограй\"")), 5000);
        QCOMPARE(mciSendCommandA(device, MCI_CLOSE, MCI_WAIT), MCIERR_NONE);
        QTRY_VERIFY_WITH_TIMEOUT(!windows().contains(QString::fromUtf8("\"Лунограй\"")), 5000);
    }

    // A waveaudio device is for sound: a picture in its file (an AVI named
    // .wav) is left alone, with a display or without one, and the sound plays.
    void anAudioDeviceIgnoresAPicture_data() {
        QTest::addColumn<bool>("withDisplay");
        QTest::newRow("display") << true;
        QTest::newRow("no display") << false;
    }
    void anAudioDeviceIgnoresAPicture() {
        QFETCH(bool, withDisplay);
        if (withDisplay && display_.isEmpty()) QSKIP("Xvfb and xwininfo are not installed");
        if (withDisplay)
            qputenv("DISPLAY", display_);
        else
            qunsetenv("DISPLAY");
        MciLayer::shutdown();
        const QString file = dir_.filePath("clip-named.wav");
        QFile::remove(file);
        QVERIFY(QFile::copy(dir_.filePath("clip.avi"), file));
        MCIDEVICEID device = 0;
        QCOMPARE(openFile(file, device), MCIERR_NONE);
        QCOMPARE(capability(device, MCI_GETDEVCAPS_DEVICE_TYPE), uint(MCI_DEVTYPE_WAVEFORM_AUDIO));
        QCOMPARE(capability(device, MCI_GETDEVCAPS_HAS_VIDEO), 0u);
        QCOMPARE(capability(device, MCI_GETDEVCAPS_CAN_PLAY), 1u);
        const pid_t host = MciLayer::instance().hostOf(device);
        NoticeRecorder notices;
        QCOMPARE(playNotifying(device, notices), MCIERR_NONE);
        QVERIFY(notices.waitFor(1, 10000));
        QCOMPARE(notices.notices[0].kind, MCI_NOTIFY_SUCCESSFUL);
        QCOMPARE(status(device, MCI_STATUS_POSITION), status(device, MCI_STATUS_LENGTH));
        if (withDisplay) QVERIFY(!windows().contains(QString::fromUtf8("\"Лунограй\"")));
        // The same host served it to the end: nothing crashed on the picture.
        QCOMPARE(MciLayer::instance().hostOf(device), host);
        QCOMPARE(mciSendCommandA(device, MCI_CLOSE, MCI_WAIT), MCIERR_NONE);
    }

    void noDisplayStillPlaysTheSound_data() {
        QTest::addColumn<QByteArray>("display");
        QTest::newRow("no display") << QByteArray();
        QTest::newRow("a display that does not answer") << QByteArray(":1999");
    }
    void noDisplayStillPlaysTheSound() {
        QFETCH(QByteArray, display);
        if (display.isEmpty())
            qunsetenv("DISPLAY");
        else
            qputenv("DISPLAY", display);
        // A host started under another display would keep it: start afresh.
        MciLayer::shutdown();
        verifyPlaysToTheEnd(dir_.filePath("clip.avi"));
    }

    // Last, as the program's word holds from then on. The picture's window
    // is one of the program's: its title in UTF-8 in both title properties,
    // the program's class and process, and the size of the picture (64 x 48)
    // in the desktop's scale.
    void pictureWindowBelongsToTheProgram() {
        if (display_.isEmpty()) QSKIP("Xvfb and xwininfo are not installed");
        if (QStandardPaths::findExecutable("xprop").isEmpty()) QSKIP("xprop is not installed");
        MciPictureOwner owner;
        owner.system = hostproto::DisplaySystem::X11;
        owner.scale = 2;
        owner.appId = "lunohrai-test";
        owner.pid = 4242;
        mciSetPictureOwner(owner);
        qputenv("DISPLAY", display_);
        MciLayer::shutdown();
        MCIDEVICEID device = 0;
        QCOMPARE(openFile(dir_.filePath("clip.avi"), device), MCIERR_NONE);
        QCOMPARE(mciSendCommandA(device, MCI_PLAY, MCI_FLAGS_NONE), MCIERR_NONE);
        const QRegularExpression listed(QString::fromUtf8("(0x[0-9a-f]+) \"Лунограй\": \\("));
        QTRY_VERIFY_WITH_TIMEOUT(listed.match(windows()).hasMatch(), 5000);
        const QString window = listed.match(windows()).captured(1);
        const QString properties = onDisplay(
            "xprop", {"-id", window, "WM_NAME", "_NET_WM_NAME", "WM_CLASS", "_NET_WM_PID"});
        for (const char* expected :
             {"WM_NAME(UTF8_STRING) = \"Лунограй\"", "_NET_WM_NAME(UTF8_STRING) = \"Лунограй\"",
              "WM_CLASS(STRING) = \"lunohrai-test\", \"lunohrai-test\"",
              "_NET_WM_PID(CARDINAL) = 4242"})
            QVERIFY2(properties.contains(QString::fromUtf8(expected)), qPrintable(properties));
        QTRY_VERIFY2_WITH_TIMEOUT(onDisplay("xwininfo", {"-id", window})
                                      .contains(QRegularExpression("Width: 128\\s+Height: 96")),
                                  qPrintable(onDisplay("xwininfo", {"-id", window})), 5000);
        QCOMPARE(mciSendCommandA(device, MCI_CLOSE, MCI_WAIT), MCIERR_NONE);
    }
};

QTEST_GUILESS_MAIN(MediaVideo)
#include "tst_media_video.moc"
