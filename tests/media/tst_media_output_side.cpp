// SPDX-License-Identifier: GPL-3.0-or-later
// The host's side of the decoder's channel, whole: a real media host, copied
// into a folder of the test's own beside a stand-in decoder
// (fake_decoder.cpp) that sends what a decoder taken over by a damaged file
// might. Whatever comes, the host neither crashes nor grows: a bad start
// fails the open, bad data in the middle fails the play, as a damaged file
// does, and a flood is read no faster than it plays.

#include "media/protocol/HostProtocol.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// One media host, spoken to over its protocol channel.
class Host {
public:
    explicit Host(const QString& executable) {
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pair[1], STDIN_FILENO);
        std::string program = executable.toStdString(), parent = std::to_string(getpid());
        // No display: a picture goes to a sink that shows nothing.
        std::string system = "none";
        char* argv[] = {program.data(), parent.data(), system.data(), nullptr};
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(pair[1]);
        fd_ = pair[0];
    }
    ~Host() {
        if (fd_ >= 0) close(fd_);
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    bool started() const { return pid_ > 0; }
    void send(const std::string& line) {
        const std::string data = line + '\n';
        QVERIFY(::send(fd_, data.data(), data.size(), MSG_NOSIGNAL) == ssize_t(data.size()));
    }
    // The next line that starts with `prefix`, within `ms`.
    std::optional<std::string> waitFor(const std::string& prefix, int ms) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            for (std::size_t end; (end = buffer_.find('\n')) != std::string::npos;) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                if (line.rfind(prefix, 0) == 0) return line;
            }
            pollfd readable{fd_, POLLIN, 0};
            if (poll(&readable, 1, 50) <= 0) continue;
            char data[4096];
            const ssize_t got = read(fd_, data, sizeof data);
            if (got <= 0) return std::nullopt;
            buffer_.append(data, static_cast<std::size_t>(got));
        }
        return std::nullopt;
    }
    // Whether the host still runs; false also when it ended by a signal.
    bool alive() {
        int status = 0;
        return waitpid(pid_, &status, WNOHANG) == 0;
    }
    // The most memory the host ever had resident, in KiB.
    long peakKiB() const {
        QFile status(QString("/proc/%1/status").arg(pid_));
        if (!status.open(QIODevice::ReadOnly)) return -1;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLong();
        return -1;
    }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    std::string buffer_;
};

// More than a host ever needs for a second of sound or a few small pictures.
constexpr long peakBoundKiB = 200 * 1024;

} // namespace

class MediaOutputSide : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString host_, file_;

    void useCase(const QString& name) {
        QFile file(dir_.filePath("case"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(name.toUtf8());
    }
    // A host whose decoder sends `kase`, asked to open the file: its answer.
    std::string openWith(Host& host, const QString& kase, bool withVideo) {
        useCase(kase);
        if (!host.started()) return "not started";
        host.send("1 open " + hostproto::hexEncode(file_.toStdString()) +
                  (withVideo ? " 1" : " 0"));
        return host.waitFor("r 1 ", 10000).value_or("no answer");
    }
    static bool neitherCrashedNorGrew(Host& host) {
        return host.alive() && host.peakKiB() < peakBoundKiB;
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        const QDir built(QCoreApplication::applicationDirPath());
        host_ = dir_.filePath("lunohrai-media-host");
        QVERIFY(QFile::copy(built.filePath("lunohrai-media-host"), host_));
        QVERIFY(QFile::copy(built.filePath("media_fake_decoder"),
                            dir_.filePath("lunohrai-media-decoder")));
        // The host opens the file and hands it over; the stand-in ignores it.
        file_ = dir_.filePath("any.wav");
        QFile any(file_);
        QVERIFY(any.open(QIODevice::WriteOnly));
        any.write("RIFF");
    }

    void badStartFailsTheOpen_data() {
        QTest::addColumn<QString>("kase");
        QTest::addColumn<bool>("withVideo");
        QTest::newRow("bad framing") << "garbage" << false;
        QTest::newRow("a sound rate beyond the bounds") << "rate" << false;
        QTest::newRow("200 channels") << "channels" << false;
        QTest::newRow("a picture 100000 pixels wide") << "picture-size" << true;
        QTest::newRow("a format that is not raw") << "not-raw" << false;
        QTest::newRow("4 GiB of sound announced") << "huge-sound" << false;
    }
    void badStartFailsTheOpen() {
        QFETCH(QString, kase);
        QFETCH(bool, withVideo);
        Host host(host_);
        const std::string reply = openWith(host, kase, withVideo);
        QVERIFY2(reply.rfind("r 1 err ", 0) == 0, reply.c_str());
        QVERIFY(neitherCrashedNorGrew(host));
    }

    void badDataWhilePlayingFailsThePlay_data() {
        QTest::addColumn<QString>("kase");
        QTest::addColumn<bool>("withVideo");
        QTest::newRow("bad framing after good sound") << "late-garbage" << false;
        QTest::newRow("a sound rate of 0 after good sound") << "late-rate" << false;
        QTest::newRow("a truncated picture") << "truncated-picture" << true;
        QTest::newRow("a failure word beyond the known ones") << "failure-word" << false;
    }
    void badDataWhilePlayingFailsThePlay() {
        QFETCH(QString, kase);
        QFETCH(bool, withVideo);
        Host host(host_);
        const std::string opened = openWith(host, kase, withVideo);
        QVERIFY2(opened.rfind("r 1 ok ", 0) == 0, opened.c_str());
        host.send("2 play -1 -1");
        QVERIFY(host.waitFor("n fail playback", 5000));
        QVERIFY(neitherCrashedNorGrew(host));
    }

    // The host reads on for pictures that come far behind the sound, which
    // cannot play before them: the file plays to its end.
    void soundFarAheadOfPicturesPlays() {
        Host host(host_);
        const std::string opened = openWith(host, "sound-before-pictures", true);
        QVERIFY2(opened.rfind("r 1 ok ", 0) == 0, opened.c_str());
        host.send("2 play -1 -1");
        QVERIFY(host.waitFor("r 2 ok", 5000));
        QVERIFY(host.waitFor("n end 2", 20000));
        QVERIFY(neitherCrashedNorGrew(host));
    }

    // A decoder that sends sound as fast as the channel takes it: the host
    // reads it as it plays, about a second ahead, and holds no more.
    void aFloodIsReadAsItPlays() {
        Host host(host_);
        const std::string opened = openWith(host, "flood", false);
        QVERIFY2(opened.rfind("r 1 ok ", 0) == 0, opened.c_str());
        host.send("2 play -1 -1");
        QVERIFY(host.waitFor("r 2 ok", 5000));
        QTest::qWait(3000);
        host.send("3 status");
        const auto status = host.waitFor("r 3 ", 5000);
        QVERIFY(status);
        QVERIFY2(status->rfind("r 3 ok play ", 0) == 0, status->c_str());
        QVERIFY(neitherCrashedNorGrew(host));
    }
};

QTEST_GUILESS_MAIN(MediaOutputSide)
#include "tst_media_output_side.moc"
