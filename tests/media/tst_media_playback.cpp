// SPDX-License-Identifier: GPL-3.0-or-later
// Playing real files of every offered format through the media layer:
// open, capabilities, play to the end with its notice, position and length,
// and the controls (pause, resume, stop, seek, play from/to) with the
// notices that a later request gives an earlier one.

#include "MediaFixtures.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <thread>

using namespace media_test;

// Qt Test runs these private slots in the order they are declared, and initTestCase comes first.
// Every later test opens files that initTestCase made in dir_, so none of them runs alone without
// it. Each test closes the devices it opened, so the tests leave no device open for the next one.
class MediaPlayback : public QObject {
    Q_OBJECT

private:
    // Removed with its contents when the test object is destroyed. Every test reaches its media
    // only through path(), by bare file name.
    QTemporaryDir dir_;
    QString path(const QString& name) const { return dir_.filePath(name); }

    // Every play asks for a notice, so the result of the play arrives at target. extra carries
    // MCI_FROM and MCI_TO when from and to are meant, as in playFromToEndsAtTo. QCOMPARE returns
    // only from this helper, so the calling test goes on after a failed send, but the test is
    // still recorded as failed.
    void play(MCIDEVICEID device, MciNotifyTarget* target, MciFlags extra = MCI_FLAGS_NONE,
              std::uint32_t from = 0, std::uint32_t to = 0) {
        MciPlayParms parms;
        parms.callback = target;
        parms.from = from;
        parms.to = to;
        QCOMPARE(mciSendCommandA(device, MCI_PLAY, MCI_NOTIFY | extra, parms), MCIERR_NONE);
    }
    // With a target, the command both waits and sends a notice to target. Without a target it only
    // waits. The parms carry nothing but the callback.
    static MCIERROR send(MCIDEVICEID device, MciCommand command,
                         MciNotifyTarget* target = nullptr) {
        MciGenericParms parms;
        parms.callback = target;
        return mciSendCommandA(device, command, target ? MCI_NOTIFY | MCI_WAIT : MCI_WAIT, parms);
    }
    // Always waits. The tests rely on this seek ending a running play, with an aborted notice, and
    // on it working right after an open.
    static MCIERROR seekToStart(MCIDEVICEID device) {
        return mciSendCommandA(device, MCI_SEEK, MCI_SEEK_TO_START | MCI_WAIT);
    }

private slots:
    // The tones here are 300 ms long, which is why later checks accept lengths of 250 to 700 ms.
    // long.wav is 3000 ms long and gives room for pause, resume and play from/to.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // Nothing of the media layer runs before the first open.
        QVERIFY(hostChildren().empty());
        // QVERIFY2 puts the failing file's name into the message.
        for (const char* name : {"tone.wav", "tone.mp3", "tone.mid", "tone.midi", "tone.avi",
                                 "tone.wma", "tone.mp2", "tone.mp1", "tone.ra"})
            QVERIFY2(makeMedia(path(QString::fromLatin1(name)), 300), name);
        QVERIFY(makeMedia(path("long.wav"), 3000));
    }

    // The MPEG audio files hold the layer their extension names, as GStreamer
    // reads them: the Layer I file is written by hand, no encoder makes one.
    void mpegFilesHoldTheirLayer_data() {
        // Each row gives a file and the MPEG audio layer that GStreamer is expected to report for
        // it.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("layer");
        QTest::newRow("mp1") << "tone.mp1" << 1;
        QTest::newRow("mp2") << "tone.mp2" << 2;
        QTest::newRow("mp3") << "tone.mp3" << 3;
    }

    // Runs gst-discoverer-1.0 as a separate process. If it is not installed, waitForFinished
    // returns false and the row fails. Failures print the whole report.
    void mpegFilesHoldTheirLayer() {
        QFETCH(QString, name);
        QFETCH(int, layer);
        QProcess discoverer;
        discoverer.start("gst-discoverer-1.0", {"-v", path(name)});
        QVERIFY(discoverer.waitForFinished(30000));
        const QString report = QString::fromUtf8(discoverer.readAllStandardOutput());
        QVERIFY2(report.contains(QStringLiteral("mpegversion=(int)1")), qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("layer=(int)%1").arg(layer)), qPrintable(report));
        // The prefix matches any duration from 0.300 s to 0.399 s, so it also checks the 300 ms
        // length of the file.
        QVERIFY2(report.contains(QStringLiteral("Duration: 0:00:00.3")), qPrintable(report));
    }

    // Only wav, mid/midi and avi map to a device type of their own. Every other extension is
    // expected to open as a general device, and only avi reports video.
    void playsToTheEnd_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<uint>("type");
        QTest::addColumn<bool>("video");
        QTest::newRow("wav") << "tone.wav" << uint(MCI_DEVTYPE_WAVEFORM_AUDIO) << false;
        QTest::newRow("mp3") << "tone.mp3" << uint(MCI_DEVTYPE_GENERAL) << false;
        QTest::newRow("mid") << "tone.mid" << uint(MCI_DEVTYPE_SEQUENCER) << false;
        QTest::newRow("midi") << "tone.midi" << uint(MCI_DEVTYPE_SEQUENCER) << false;
        QTest::newRow("avi") << "tone.avi" << uint(MCI_DEVTYPE_AVI_VIDEO) << true;
        QTest::newRow("wma") << "tone.wma" << uint(MCI_DEVTYPE_GENERAL) << false;
        QTest::newRow("mp2") << "tone.mp2" << uint(MCI_DEVTYPE_GENERAL) << false;
        QTest::newRow("mp1") << "tone.mp1" << uint(MCI_DEVTYPE_GENERAL) << false;
        QTest::newRow("ra") << "tone.ra" << uint(MCI_DEVTYPE_GENERAL) << false;
    }

    // Takes one device through its whole life: open, capabilities, a first play to the end, a play
    // at the end, a seek to the start with a full replay, and close. The notice indexes 0, 1 and 2
    // follow these three plays.
    void playsToTheEnd() {
        QFETCH(QString, name);
        QFETCH(uint, type);
        QFETCH(bool, video);
        MCIDEVICEID device = 0;
        QCOMPARE(openFile(path(name), device), MCIERR_NONE);
        QVERIFY(device != 0);

        QCOMPARE(capability(device, MCI_GETDEVCAPS_CAN_PLAY), 1u);
        QCOMPARE(capability(device, MCI_GETDEVCAPS_CAN_RECORD), 0u);
        QCOMPARE(capability(device, MCI_GETDEVCAPS_CAN_EJECT), 0u);
        QCOMPARE(capability(device, MCI_GETDEVCAPS_HAS_VIDEO), video ? 1u : 0u);
        QCOMPARE(capability(device, MCI_GETDEVCAPS_DEVICE_TYPE), type);
        QCOMPARE(status(device, MCI_STATUS_MODE), uint(MCI_MODE_STOP));
        QCOMPARE(status(device, MCI_STATUS_POSITION), 0u);
        // MPEG audio without a length header learns its length as it plays.
        const std::uint32_t length = status(device, MCI_STATUS_LENGTH);
        QVERIFY2(length == 0 || (length >= 250 && length <= 700),
                 qPrintable(QString::number(length)));

        // Play returns at once; the notice comes at the end of the media.
        NoticeRecorder notices;
        // One clock shows two things: play returns within 1000 ms, and its successful notice does
        // not come before 200 ms of playing.
        QElapsedTimer clock;
        clock.start();
        play(device, &notices);
        QVERIFY(clock.elapsed() < 1000);
        QVERIFY(notices.waitFor(1, 10000));
        QCOMPARE(notices.notices[0].kind, MCI_NOTIFY_SUCCESSFUL);
        QCOMPARE(notices.notices[0].device, device);
        QVERIFY2(clock.elapsed() >= 200, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(status(device, MCI_STATUS_MODE), uint(MCI_MODE_STOP));
        const std::uint32_t endLength = status(device, MCI_STATUS_LENGTH);
        QVERIFY2(endLength >= 250 && endLength <= 700, qPrintable(QString::number(endLength)));
        // At the end, position and length must agree exactly, not just fall in the same window.
        QCOMPARE(status(device, MCI_STATUS_POSITION), endLength);

        // At the end a play has nothing to do and is over at once; after a
        // seek to the start it plays the whole media again.
        play(device, &notices);
        QVERIFY(notices.waitFor(2, 2000));
        QCOMPARE(notices.notices[1].kind, MCI_NOTIFY_SUCCESSFUL);
        QCOMPARE(seekToStart(device), MCIERR_NONE);
        QCOMPARE(status(device, MCI_STATUS_POSITION), 0u);
        clock.restart();
        play(device, &notices);
        QVERIFY(notices.waitFor(3, 10000));
        QCOMPARE(notices.notices[2].kind, MCI_NOTIFY_SUCCESSFUL);
        // At least 200 ms again, so the seek really made the whole media play, not an instant end.
        QVERIFY(clock.elapsed() >= 200);

        // After close, the id is no longer valid for status. The count staying at 3 shows that
        // close, sent here without a target, adds no notice.
        QCOMPARE(send(device, MCI_CLOSE), MCIERR_NONE);
        MCIERROR error = MCIERR_NONE;
        status(device, MCI_STATUS_MODE, &error);
        QCOMPARE(error, MCIERR_INVALID_DEVICE_ID);
        QCOMPARE(notices.notices.size(), size_t(3));
    }

    // MPEG audio without a header that gives its length: the open does not
    // wait for the length; status reports it once the stream knows it, and
    // the end of the media still leaves position and length equal.
    void aLengthThatComesLateIsTaken_data() {
        // Each encoder string is appended to the raw test source. 200 buffers of 441 samples at
        // 44100 Hz make 88200 samples, or 2.0 s, hence the window of 1900 to 2100 ms.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("encoder");
        QTest::newRow("CBR mp3 with an ID3v2 tag")
            << "late.mp3"
            << "lamemp3enc target=bitrate bitrate=320 cbr=true ! id3v2mux";
        QTest::newRow("mp2") << "late.mp2"
                             << "twolamemp2enc";
    }

    void aLengthThatComesLateIsTaken() {
        QFETCH(QString, name);
        QFETCH(QString, encoder);
        QVERIFY(makeWithGstreamer("audiotestsrc num-buffers=200 samplesperbuffer=441 ! "
                                  "audio/x-raw,rate=44100,channels=2 ! audioconvert ! " +
                                      encoder,
                                  path(name)));
        MCIDEVICEID device = 0;
        QCOMPARE(openFile(path(name), device), MCIERR_NONE);
        // Unknown yet (0) or already right; never a wrong guess.
        const std::uint32_t early = status(device, MCI_STATUS_LENGTH);
        // An early length outside this window would mean the layer guessed before the stream knew.
        QVERIFY2(early == 0 || (early >= 1900 && early <= 2100),
                 qPrintable(QString::number(early)));
        // A rewind right after the open is a rewind to where it stands.
        QCOMPARE(seekToStart(device), MCIERR_NONE);
        QCOMPARE(status(device, MCI_STATUS_POSITION), 0u);

        NoticeRecorder notices;
        play(device, &notices);
        // Known once the stream is parsed, while it plays.
        std::uint32_t known = 0;
        // The macro re-evaluates the expression while processing events, until it is true or 5000
        // ms pass. The assignment keeps the last value read for the range check that follows.
        QTRY_VERIFY_WITH_TIMEOUT((known = status(device, MCI_STATUS_LENGTH)) != 0, 5000);
        QVERIFY2(known >= 1900 && known <= 2100, qPrintable(QString::number(known)));
        QVERIFY(notices.waitFor(1, 10000));
        QCOMPARE(notices.notices[0].kind, MCI_NOTIFY_SUCCESSFUL);
        const std::uint32_t length = status(device, MCI_STATUS_LENGTH);
        QCOMPARE(status(device, MCI_STATUS_POSITION), length);
        QVERIFY2(length >= 1900 && length <= 2100, qPrintable(QString::number(length)));

        // Play at the end rewinds first (as the bar does) and plays it all again.
        QCOMPARE(seekToStart(device), MCIERR_NONE);
        QElapsedTimer clock;
        clock.start();
        play(device, &notices);
        QVERIFY(notices.waitFor(2, 10000));
        QCOMPARE(notices.notices[1].kind, MCI_NOTIFY_SUCCESSFUL);
        // The 1500 ms floor against the 2 s file shows that the play after the rewind ran the
        // whole stream again.
        QVERIFY2(clock.elapsed() >= 1500, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(send(device, MCI_CLOSE), MCIERR_NONE);
    }

    // Four recorders keep each play's single notice apart, so every check reads index 0 of its own
    // recorder.
    void pauseResumeStopKeepThePosition() {
        MCIDEVICEID device = 0;
        QCOMPARE(openFile(path("long.wav"), device), MCIERR_NONE);
        NoticeRecorder first, second;
        play(device, &first);
        spin(600);
        QCOMPARE(status(device, MCI_STATUS_MODE), uint(MCI_MODE_PLAY));

        // Pause cuts the play short: its notice says aborted.
        QCOMPARE(send(device, MCI_PAUSE), MCIERR_NONE);
        QCOMPARE(status(device, MCI_STATUS_MODE), uint(MCI_MODE_PAUSE));
        const std::uint32_t paused = status(device, MCI_STATUS_POSITION);
        // The window around the wait allows for a slow start of the play and for scheduling delay.
        QVERIFY2(paused >= 300 && paused <= 1500, qPrintable(QString::number(paused)));
        QVERIFY(first.waitFor(1, 2000));
        QCOMPARE(first.notices[0].kind, MCI_NOTIFY_ABORTED);
        // A paused device must not move: the position is still the same after more time passes.
        spin(300);
        QCOMPARE(status(device, MCI_STATUS_POSITION), paused);

        // Resume goes on from there; stop keeps the position.
        MciGenericParms resume;
        resume.callback = &second;
        // The resume has its own notice. Stop later aborts the play that resume started, and
        // second receives that aborted notice.
        QCOMPARE(mciSendCommandA(device, MCI_RESUME, MCI_NOTIFY, resume), MCIERR_NONE);
        QCOMPARE(status(device, MCI_STATUS_MODE), uint(MCI_MODE_PLAY));
        // A gain of more than 150 ms shows that the sound really went on from the paused spot.
        QTRY_VERIFY_WITH_TIMEOUT(status(device, MCI_STATUS_POSITION) > paused + 150, 5000);
        QCOMPARE(send(device, MCI_STOP), MCIERR_NONE);
        QVERIFY(second.waitFor(1, 2000));
        QCOMPARE(second.notices[0].kind, MCI_NOTIFY_ABORTED);
        QCOMPARE(status(device, MCI_STATUS_MODE), uint(MCI_MODE_STOP));
        const std::uint32_t stopped = status(device, MCI_STATUS_POSITION);
        QVERIFY2(stopped > paused + 150, qPrintable(QString("%1 %2").arg(paused).arg(stopped)));
        // A stopped device has no play to resume.
        QCOMPARE(mciSendCommandA(device, MCI_RESUME, MCI_WAIT), MCIERR_NONAPPLICABLE_FUNCTION);

        // Play after stop goes on from the stopped position.
        NoticeRecorder third, fourth;
        play(device, &third);
        spin(200);
        const std::uint32_t goingOn = status(device, MCI_STATUS_POSITION);
        QVERIFY2(goingOn >= stopped, qPrintable(QString("%1 %2").arg(stopped).arg(goingOn)));
        // A second play with a notice while playing supersedes the first's notice.
        play(device, &fourth);
        QVERIFY(third.waitFor(1, 2000));
        QCOMPARE(third.notices[0].kind, MCI_NOTIFY_SUPERSEDED);
        QVERIFY(status(device, MCI_STATUS_POSITION) >= goingOn);
        // Seek stops the play (aborted) and moves to the start.
        QCOMPARE(seekToStart(device), MCIERR_NONE);
        QVERIFY(fourth.waitFor(1, 2000));
        QCOMPARE(fourth.notices[0].kind, MCI_NOTIFY_ABORTED);
        QCOMPARE(status(device, MCI_STATUS_MODE), uint(MCI_MODE_STOP));
        QCOMPARE(status(device, MCI_STATUS_POSITION), 0u);
        QCOMPARE(send(device, MCI_CLOSE), MCIERR_NONE);
    }

    // Pause and resume pressed in quick succession, as a double click on a
    // button does: each resume must get the sound going again.
    void quickPauseAndResumeGoOn() {
        MCIDEVICEID device = 0;
        QCOMPARE(openFile(path("long.wav"), device), MCIERR_NONE);
        NoticeRecorder notices;
        play(device, &notices);
        // Waits for real progress first, so the first pause meets a play that has actually
        // started.
        QTRY_VERIFY_WITH_TIMEOUT(status(device, MCI_STATUS_POSITION) >= 200, 5000);
        for (int round = 0; round < 4; ++round) {
            QCOMPARE(send(device, MCI_PAUSE), MCIERR_NONE);
            MciGenericParms resume;
            QCOMPARE(mciSendCommandA(device, MCI_RESUME, MCI_FLAGS_NONE, resume), MCIERR_NONE);
            const std::uint32_t from = status(device, MCI_STATUS_POSITION);
            QTRY_VERIFY2_WITH_TIMEOUT(status(device, MCI_STATUS_POSITION) >= from + 30,
                                      qPrintable(QString("round %1 from %2").arg(round).arg(from)),
                                      4000);
        }
        QCOMPARE(send(device, MCI_CLOSE), MCIERR_NONE);
    }

    void playFromToEndsAtTo() {
        MCIDEVICEID device = 0;
        QCOMPARE(openFile(path("long.wav"), device), MCIERR_NONE);
        NoticeRecorder notices;
        QElapsedTimer clock;
        clock.start();
        // From 1000 to 1500 ms is 500 ms of sound. The window of 400 to 2500 ms allows for
        // start-up, and the position must end exactly on the to value.
        play(device, &notices, MCI_FROM | MCI_TO, 1000, 1500);
        QVERIFY(notices.waitFor(1, 5000));
        QCOMPARE(notices.notices[0].kind, MCI_NOTIFY_SUCCESSFUL);
        QVERIFY2(clock.elapsed() >= 400 && clock.elapsed() < 2500,
                 qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(status(device, MCI_STATUS_POSITION), 1500u);
        // Beyond the end is out of range.
        MciPlayParms beyond;
        // 60000 ms is far past long.wav's 3000 ms. With neither notice nor wait, the error comes
        // back straight from the send.
        beyond.from = 60000;
        QCOMPARE(mciSendCommandA(device, MCI_PLAY, MCI_FROM, beyond), MCIERR_OUTOFRANGE);
        QCOMPARE(send(device, MCI_CLOSE), MCIERR_NONE);
    }

    void playWithWaitReturnsAtTheEnd() {
        MCIDEVICEID device = 0;
        QCOMPARE(openFile(path("tone.wav"), device), MCIERR_NONE);
        QElapsedTimer clock;
        clock.start();
        // With MCI_WAIT, the send itself lasts the whole 300 ms tone, less some tolerance.
        QCOMPARE(mciSendCommandA(device, MCI_PLAY, MCI_WAIT), MCIERR_NONE);
        QVERIFY(clock.elapsed() >= 250);
        QCOMPARE(status(device, MCI_STATUS_MODE), uint(MCI_MODE_STOP));
        QCOMPARE(status(device, MCI_STATUS_POSITION), status(device, MCI_STATUS_LENGTH));
        QCOMPARE(send(device, MCI_CLOSE), MCIERR_NONE);
    }

    // A WAV whose header promises sound that is not there (cut after its
    // header) opens, 0 ms long, and its play is over at once.
    void aFileWithoutSamplesPlaysToItsEndAtOnce() {
        // Copies only the first 50 bytes of tone.wav into a new file. The expected length of 0
        // shows that a header's promise is not taken as the length.
        QFile full(path("tone.wav"));
        QVERIFY(full.open(QIODevice::ReadOnly));
        const QString cut = path("header-only.wav");
        QFile header(cut);
        QVERIFY(header.open(QIODevice::WriteOnly));
        header.write(full.read(50));
        header.close();
        MCIDEVICEID device = 0;
        QCOMPARE(openFile(cut, device), MCIERR_NONE);
        QCOMPARE(status(device, MCI_STATUS_LENGTH), 0u);
        QCOMPARE(mciSendCommandA(device, MCI_PLAY, MCI_WAIT), MCIERR_NONE);
        QCOMPARE(status(device, MCI_STATUS_MODE), uint(MCI_MODE_STOP));
        QCOMPARE(send(device, MCI_CLOSE), MCIERR_NONE);
    }

    // Three recorders each get exactly one notice, whatever order they arrive in.
    void closeAbortsAPlayAndOtherRequestsNotify() {
        MCIDEVICEID device = 0;
        QCOMPARE(openFile(path("long.wav"), device), MCIERR_NONE);
        NoticeRecorder playing, statusNotice, closing;
        play(device, &playing);
        MciStatusParms parms;
        parms.item = MCI_STATUS_POSITION;
        parms.callback = &statusNotice;
        QCOMPARE(mciSendCommandA(device, MCI_STATUS, MCI_STATUS_ITEM | MCI_NOTIFY, parms),
                 MCIERR_NONE);
        QCOMPARE(send(device, MCI_CLOSE, &closing), MCIERR_NONE);
        QVERIFY(playing.waitFor(1, 2000));
        QVERIFY(statusNotice.waitFor(1, 2000));
        QVERIFY(closing.waitFor(1, 2000));
        // The status request with its own notice superseded the play's.
        QCOMPARE(playing.notices[0].kind, MCI_NOTIFY_SUPERSEDED);
        QCOMPARE(statusNotice.notices[0].kind, MCI_NOTIFY_SUCCESSFUL);
        QCOMPARE(closing.notices[0].kind, MCI_NOTIFY_SUCCESSFUL);
        // After a pause, playing still holds a single notice: close does not add an aborted notice
        // to a play already superseded.
        spin(100);
        QCOMPARE(playing.notices.size(), size_t(1));
    }

    // There is no check on the notice itself. The test depends on the process coming through the
    // spin and the close normally after the recorder is freed.
    void aTargetThatIsGoneGetsNothing() {
        MCIDEVICEID device = 0;
        QCOMPARE(openFile(path("tone.wav"), device), MCIERR_NONE);
        auto target = std::make_unique<NoticeRecorder>();
        play(device, target.get());
        QCOMPARE(send(device, MCI_STOP), MCIERR_NONE); // queues the aborted notice
        target.reset();
        spin(200); // nothing may reach the destroyed target
        QCOMPARE(send(device, MCI_CLOSE), MCIERR_NONE);
    }

    // Each row is sent with its flags and no parms to a freshly opened device. 99 serves as a
    // command number the layer does not know.
    void requestsAreChecked_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<uint>("flags");
        QTest::addColumn<uint>("expected");
        QTest::newRow("unknown command")
            << 99 << uint(MCI_WAIT) << uint(MCIERR_UNRECOGNIZED_COMMAND);
        QTest::newRow("flag of another command")
            << int(MCI_STOP) << uint(MCI_SEEK_TO_START) << uint(MCIERR_FLAGS_NOT_COMPATIBLE);
        QTest::newRow("notice without a target")
            << int(MCI_STOP) << uint(MCI_NOTIFY) << uint(MCIERR_MISSING_PARAMETER);
        QTest::newRow("seek without a target")
            << int(MCI_SEEK) << uint(MCI_WAIT) << uint(MCIERR_MISSING_PARAMETER);
        QTest::newRow("seek to start and end")
            << int(MCI_SEEK) << uint(MCI_SEEK_TO_START | MCI_SEEK_TO_END)
            << uint(MCIERR_FLAGS_NOT_COMPATIBLE);
    }

    // The second close shows that the first one released the id even after the rejected request.
    void requestsAreChecked() {
        QFETCH(int, command);
        QFETCH(uint, flags);
        QFETCH(uint, expected);
        MCIDEVICEID device = 0;
        QCOMPARE(openFile(path("tone.wav"), device), MCIERR_NONE);
        QCOMPARE(uint(mciSendCommandA(device, static_cast<MciCommand>(command),
                                      static_cast<MciFlags>(flags))),
                 expected);
        QCOMPARE(send(device, MCI_CLOSE), MCIERR_NONE);
        QCOMPARE(send(device, MCI_CLOSE), MCIERR_INVALID_DEVICE_ID);
    }

    // The parms type must fit the command. The first case also carries a flag foreign to play, and
    // still expects the parameter error.
    void wrongParametersForTheCommand() {
        MCIDEVICEID device = 0;
        QCOMPARE(openFile(path("tone.wav"), device), MCIERR_NONE);
        MciStatusParms status;
        QCOMPARE(mciSendCommandA(device, MCI_PLAY, MCI_STATUS_ITEM, status), MCIERR_BAD_PARAMETERS);
        MciPlayParms play;
        QCOMPARE(mciSendCommandA(device, MCI_STOP, MCI_WAIT, play), MCIERR_BAD_PARAMETERS);
        QCOMPARE(send(device, MCI_CLOSE), MCIERR_NONE);
    }

    // Both devices share one recorder, so only the kinds are checked. The order in which the two
    // plays end is not fixed.
    void twoDevicesPlayAtOnce() {
        MCIDEVICEID a = 0, b = 0;
        QCOMPARE(openFile(path("tone.wav"), a), MCIERR_NONE);
        QCOMPARE(openFile(path("tone.mp3"), b), MCIERR_NONE);
        QVERIFY(a != b);
        NoticeRecorder notices;
        play(a, &notices);
        play(b, &notices);
        QVERIFY(notices.waitFor(2, 10000));
        QCOMPARE(notices.notices[0].kind, MCI_NOTIFY_SUCCESSFUL);
        QCOMPARE(notices.notices[1].kind, MCI_NOTIFY_SUCCESSFUL);
        QCOMPARE(send(a, MCI_CLOSE), MCIERR_NONE);
        QCOMPARE(send(b, MCI_CLOSE), MCIERR_NONE);
    }

    // The thread is joined before the check, so fromElsewhere is read only after it is written.
    // The device still closes from the test thread afterwards.
    void onlyTheLayersThreadMaySend() {
        MCIDEVICEID device = 0;
        QCOMPARE(openFile(path("tone.wav"), device), MCIERR_NONE);
        MCIERROR fromElsewhere = MCIERR_NONE;
        std::thread([&] { fromElsewhere = mciSendCommandA(device, MCI_STOP, MCI_WAIT); }).join();
        QCOMPARE(fromElsewhere, MCIERR_WRONG_THREAD);
        QCOMPARE(send(device, MCI_CLOSE), MCIERR_NONE);
    }

    // Declared last, so it runs after every play above. No GStreamer library may be mapped into
    // this test process.
    void gstreamerStaysOutOfThisProcess() {
        QFile maps("/proc/self/maps");
        QVERIFY(maps.open(QIODevice::ReadOnly));
        QVERIFY(!maps.readAll().contains("libgst"));
    }
};

// Makes main with a QCoreApplication and no GUI, then runs every slot of MediaPlayback.
QTEST_GUILESS_MAIN(MediaPlayback)
#include "tst_media_playback.moc"
