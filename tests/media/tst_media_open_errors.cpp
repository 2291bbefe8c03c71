// SPDX-License-Identifier: GPL-3.0-or-later
// Files the media layer cannot open: each gives its own error code with a
// clear text, and no device stays open; a FIFO or a device node under a media
// name is refused at once instead of read forever. A file the user may not
// read is met as an unprivileged user, even when the tests run as root. Names
// that need escaping in a URI still play, and GStreamer recognises media by
// content whatever the name.

#include "MediaFixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace media_test;

class MediaOpenErrors : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString path(const QString& name) const { return dir_.filePath(name); }

    void write(const QString& name, const QByteArray& bytes) {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    static QByteArray noise(int size) {
        QByteArray bytes(size, '\0');
        QRandomGenerator generator(size);
        for (char& c : bytes)
            c = static_cast<char>(generator.bounded(256));
        return bytes;
    }
    static MCIERROR close(MCIDEVICEID device) {
        return mciSendCommandA(device, MCI_CLOSE, MCI_WAIT);
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        write("empty.mp3", {});
        write("noise.mp3", noise(4000));
        write("noise.wav", noise(4001));
        write("noise.midi", noise(4002));
        write("noise.xyz", noise(4003));
        write("noise", noise(4004));
        write("words.wav", "These are words, not sound.\n");
        QVERIFY(QDir(dir_.path()).mkdir("folder.mp3"));
        // A picture whose coding no installed decoder knows: a video-only
        // AVI with its codec's code changed to one nobody claims.
        QVERIFY(makeWithGstreamer("videotestsrc num-buffers=5 ! video/x-raw,width=32,height=24,"
                                  "framerate=25/1 ! jpegenc ! avimux",
                                  path("mjpeg.avi")));
        QFile avi(path("mjpeg.avi"));
        QVERIFY(avi.open(QIODevice::ReadOnly));
        write("unknown-codec.avi", avi.readAll().replace("MJPG", "QQQQ"));
        QVERIFY(makeMedia(path("tone.wav"), 300));
        QVERIFY(QFile::copy(path("tone.wav"), path("tone.xyz")));
        QVERIFY(QFile::copy(path("tone.wav"), path("tone")));
        // Nothing ever writes into the FIFO: a reader that opened it would
        // wait forever.
        QCOMPARE(::mkfifo(QFile::encodeName(path("pipe.mp3")).constData(), 0600), 0);
        QVERIFY(QFile::link("/dev/zero", path("zero.wav")));
    }

    void failures_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<uint>("expected");
        QTest::addColumn<QString>("text");
        const auto row = [](const char* tag, const QString& name, MCIERROR code, const char* text) {
            QTest::newRow(tag) << name << uint(code) << QString::fromLatin1(text);
        };
        row("missing file", "missing.mp3", MCIERR_FILE_NOT_FOUND, "The media file was not found.");
        row("missing folder", "no/such/folder/x.wav", MCIERR_FILE_NOT_FOUND,
            "The media file was not found.");
        row("zero bytes", "empty.mp3", MCIERR_INVALID_FILE,
            "The file is not a media file, or it is damaged.");
        row("random bytes .mp3", "noise.mp3", MCIERR_INVALID_FILE,
            "The file is not a media file, or it is damaged.");
        row("random bytes .wav", "noise.wav", MCIERR_INVALID_FILE,
            "The file is not a media file, or it is damaged.");
        row("random bytes .midi", "noise.midi", MCIERR_INVALID_FILE,
            "The file is not a media file, or it is damaged.");
        row("text .wav", "words.wav", MCIERR_INVALID_FILE,
            "The file is not a media file, or it is damaged.");
        row("a folder", "folder.mp3", MCIERR_INVALID_FILE,
            "The file is not a media file, or it is damaged.");
        row("unknown extension", "noise.xyz", MCIERR_UNKNOWN_DEVICE_TYPE,
            "No media device handles files of this type.");
        row("no extension", "noise", MCIERR_UNKNOWN_DEVICE_TYPE,
            "No media device handles files of this type.");
        row("no decoder", "unknown-codec.avi", MCIERR_NO_DECODER,
            "No installed decoder plays this file's format.");
        row("a FIFO named .mp3", "pipe.mp3", MCIERR_INVALID_FILE,
            "The file is not a media file, or it is damaged.");
        row("/dev/zero behind a .wav link", "zero.wav", MCIERR_INVALID_FILE,
            "The file is not a media file, or it is damaged.");
    }

    void failures() {
        QFETCH(QString, name);
        QFETCH(uint, expected);
        QFETCH(QString, text);
        MCIDEVICEID device = 12345;
        QCOMPARE(uint(openFile(path(name), device)), expected);
        QCOMPARE(device, MCIDEVICEID(0));
        QCOMPARE(errorText(static_cast<MCIERROR>(expected)), text);
    }

    // A file its owner may not read: "cannot be read", while the same file
    // made readable again opens. Root reads every file, so as root the check
    // runs in a copy of this test program as the unprivileged user nobody,
    // in a folder of its own.
    void unreadableFile() {
        QTemporaryDir jail;
        QVERIFY(jail.isValid());
        const QString program = jail.filePath("tst_media_open_errors");
        const QString host = jail.filePath("lunohrai-media-host");
        const QString decoder = jail.filePath("lunohrai-media-decoder");
        const QString wav = jail.filePath("locked.wav");
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), program));
        QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + "/lunohrai-media-host", host));
        QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + "/lunohrai-media-decoder",
                            decoder));
        QVERIFY(QFile::copy(path("tone.wav"), wav));

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // GStreamer's registry and the home of the user the check runs as.
        environment.insert("GST_REGISTRY", jail.filePath("gst-registry.bin"));
        environment.insert("HOME", jail.path());
        environment.remove("XDG_RUNTIME_DIR");
        environment.remove("XDG_CACHE_HOME");
        child.setProcessEnvironment(environment);
        if (geteuid() == 0) {
            constexpr uid_t nobody = 65534;
            for (const QString& file : {jail.path(), program, host, decoder, wav})
                QCOMPARE(::chown(QFile::encodeName(file).constData(), nobody, nobody), 0);
            child.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", program,
                                    "--unreadable-file", wav});
        } else {
            child.start(program, {"--unreadable-file", wav});
        }
        QVERIFY(child.waitForFinished(60000));
        const QByteArray report = child.readAllStandardOutput();
        QVERIFY2(child.exitCode() == 0, child.readAllStandardError().constData());
        QCOMPARE(report, QByteArray("unreadable: The media file cannot be read.\n"
                                    "readable: The request was carried out.\n"));
    }

    void unknownDeviceTypeByName() {
        MciOpenParms open;
        open.elementName = fileName(path("tone.wav"));
        open.deviceType = "turntable";
        QCOMPARE(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_ELEMENT | MCI_OPEN_TYPE | MCI_WAIT, open),
                 MCIERR_UNKNOWN_DEVICE_TYPE);
        open.deviceType = "WaveAudio";
        QCOMPARE(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_ELEMENT | MCI_OPEN_TYPE | MCI_WAIT, open),
                 MCIERR_NONE);
        QVERIFY(open.deviceId != 0);
        QCOMPARE(close(open.deviceId), MCIERR_NONE);
    }

    void openWithoutAFile() {
        MciOpenParms open;
        QCOMPARE(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_ELEMENT | MCI_WAIT, open),
                 MCIERR_MISSING_PARAMETER);
        open.elementName = fileName(path("tone.wav"));
        QCOMPARE(mciSendCommandA(0, MCI_OPEN, MCI_WAIT, open), MCIERR_MISSING_PARAMETER);
    }

    // Media under a name that claims nothing, or lies, is recognised by its
    // content and opens on the general device.
    void mediaRecognisedByContent_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("unknown extension") << "tone.xyz";
        QTest::newRow("no extension") << "tone";
    }
    void mediaRecognisedByContent() {
        QFETCH(QString, name);
        MCIDEVICEID device = 0;
        QCOMPARE(openFile(path(name), device), MCIERR_NONE);
        QCOMPARE(capability(device, MCI_GETDEVCAPS_DEVICE_TYPE), uint(MCI_DEVTYPE_GENERAL));
        QCOMPARE(close(device), MCIERR_NONE);
    }

    // Characters that mean something in a URI, and Cyrillic letters, in the
    // folder and in the file name.
    void namesThatNeedEscaping_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::newRow("hash percent semicolon") << "a #1 %41;b"
                                                << "x #2 %20;y.wav";
        QTest::newRow("question mark, ampersand") << "q?&="
                                                  << "what?&x=1.mp3";
        QTest::newRow("cyrillic") << QString::fromUtf8("Пісні")
                                  << QString::fromUtf8("Лунограй — пісня №1.midi");
        QTest::newRow("all together")
            << QString::fromUtf8("Тест #%;?") << QString::fromUtf8("ґанок #5 %zz;?.wav");
    }
    void namesThatNeedEscaping() {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QVERIFY(QDir(dir_.path()).mkpath(folder));
        const QString file = path(folder + "/" + name);
        QVERIFY(makeMedia(file, 300));
        QCOMPARE(faultPlayingToTheEnd(file, 10000), QString());
    }

    void errorTexts() {
        QSet<QString> texts;
        for (std::uint32_t code = MCIERR_INVALID_DEVICE_ID; code <= MCIERR_WRONG_THREAD; ++code) {
            const QString text = errorText(static_cast<MCIERROR>(code));
            QVERIFY2(text.endsWith('.') && text.size() > 10, qPrintable(QString::number(code)));
            texts.insert(text);
        }
        QCOMPARE(texts.size(), int(MCIERR_WRONG_THREAD - MCIERR_INVALID_DEVICE_ID + 1));
        QVERIFY(!errorText(MCIERR_NONE).isEmpty());

        char buffer[16] = "untouched";
        QVERIFY(!mciGetErrorStringA(static_cast<MCIERROR>(9999), buffer, sizeof buffer));
        QCOMPARE(buffer[0], '\0');
        QVERIFY(!mciGetErrorStringA(MCIERR_FILE_NOT_FOUND, buffer, 0));
        // Cut to fit and always terminated.
        QVERIFY(mciGetErrorStringA(MCIERR_FILE_NOT_FOUND, buffer, 8));
        QCOMPARE(QByteArray(buffer), QByteArray("The med"));
    }
};

// The unreadable-file check as the user this process runs as: the owner takes
// away its own right to read the file, opens it, gives the right back and
// opens it again, and prints the two outcomes.
int unreadableFileCheck(const QString& wav) {
    const QByteArray name = QFile::encodeName(wav);
    if (::chmod(name.constData(), S_IWUSR) != 0 || ::access(name.constData(), R_OK) == 0) {
        std::fprintf(stderr, "%s stays readable\n", name.constData());
        return 1;
    }
    MCIDEVICEID device = 0;
    std::printf("unreadable: %s\n", qPrintable(errorText(openFile(wav, device))));
    if (device != 0 || ::chmod(name.constData(), S_IRUSR | S_IWUSR) != 0) return 1;
    const MCIERROR error = openFile(wav, device);
    std::printf("readable: %s\n", qPrintable(errorText(error)));
    if (error == MCIERR_NONE) mciSendCommandA(device, MCI_CLOSE, MCI_WAIT);
    return 0;
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--unreadable-file")
        return unreadableFileCheck(QFile::decodeName(argv[2]));
    MediaOpenErrors test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_media_open_errors.moc"
