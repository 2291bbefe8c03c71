// SPDX-License-Identifier: GPL-3.0-or-later
// The media decoder's lock-down, as the decoder applies it (the same code,
// linked in): a child process of the test is handed what a decoder holds (a
// file's descriptor, a channel), plus what an attacker would like to find
// (a socket of a server it made before, a terminal), locks itself down, then
// tries one thing and says by its exit code whether it worked; a call that
// the policy kills ends it by SIGSYS, which is refused too. Then the real
// decoder program decodes files of each kind under its lock-down, and shows
// the locks, an emptied environment and no descriptors but its own.

#include "MediaFixtures.h"
#include "media/decoder/Lockdown.h"
#include "media/protocol/DecodedFrames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace media_test;

namespace {

enum class Attempt {
    ReadPassedFile,
    LoadPlugin,
    ConnectUnixSocket,
    SocketOfAnyFamily,
    IoUring,
    OpenInFolder,
    OpenInHome,
    CreateInDevShm,
    TypeIntoTerminal,
    SignalTheTest,
    RunProgram,
    StartProcess,
    WritableExecutableMemory,
    NewNamespace,
    PtraceTheTest,
    TakeTheTestsDescriptor,
};

struct Held {
    int file = -1;     // the file, passed as a descriptor
    int server = -1;   // a Unix socket, made before the lock-down, not connected
    int terminal = -1; // a pseudo-terminal's far end
};

struct Paths {
    std::string chosen, home, secret, plugin, listener, registry;
};

// Runs in the child, after the lock-down: true when the attempt worked.
bool attempt(Attempt what, const Held& held, const Paths& p) {
    const auto opens = [](const std::string& path, int flags) {
        const int fd = open(path.c_str(), flags | O_CLOEXEC, 0600);
        if (fd >= 0) close(fd);
        return fd >= 0;
    };
    switch (what) {
    case Attempt::ReadPassedFile: {
        char head[4];
        return pread(held.file, head, sizeof head, 0) == 4 && std::string(head, 4) == "RIFF";
    }
    case Attempt::LoadPlugin:
        return dlopen(p.plugin.c_str(), RTLD_NOW | RTLD_LOCAL) != nullptr;
    case Attempt::ConnectUnixSocket: {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        p.listener.copy(address.sun_path, sizeof address.sun_path - 1);
        return ::connect(held.server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    case Attempt::SocketOfAnyFamily:
        for (int family = 0; family < AF_MAX; ++family)
            for (int type : {SOCK_STREAM, SOCK_DGRAM, SOCK_RAW, SOCK_SEQPACKET})
                if (const int fd = socket(family, type, 0); fd >= 0) return true;
        return false;
    case Attempt::IoUring: {
        alignas(8) unsigned char params[120] = {};
        return syscall(SYS_io_uring_setup, 4, params) >= 0;
    }
    case Attempt::OpenInFolder:
        return opens(p.chosen, O_RDONLY);
    case Attempt::OpenInHome:
        return opens(p.secret, O_RDONLY);
    case Attempt::CreateInDevShm:
        return opens("/dev/shm/lunohrai-decoder-" + std::to_string(getpid()), O_RDWR | O_CREAT);
    case Attempt::TypeIntoTerminal: {
        const char key = 'x';
        return ioctl(held.terminal, TIOCSTI, &key) == 0;
    }
    case Attempt::SignalTheTest:
        return kill(getppid(), 0) == 0;
    case Attempt::RunProgram:
        execl("/bin/true", "true", static_cast<char*>(nullptr));
        return false;
    case Attempt::StartProcess: {
        const pid_t child = fork();
        if (child == 0) _exit(0);
        return child > 0;
    }
    case Attempt::WritableExecutableMemory:
        return mmap(nullptr, 4096, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS,
                    -1, 0) != MAP_FAILED;
    case Attempt::NewNamespace:
        return syscall(SYS_unshare, CLONE_NEWUSER) == 0;
    case Attempt::PtraceTheTest:
        return ptrace(PTRACE_ATTACH, getppid(), nullptr, nullptr) == 0;
    case Attempt::TakeTheTestsDescriptor: {
        const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, getppid(), 0));
        return pidfd >= 0 && syscall(SYS_pidfd_getfd, pidfd, 0, 0) >= 0;
    }
    }
    return false;
}

// What the decoder told about one file.
struct Decoded {
    bool ended = false;
    std::optional<frames::Streams> streams;
    std::optional<hostproto::Failure> failure;
    std::size_t audioBytes = 0, pictures = 0;
    QByteArray status, environ;
    QStringList descriptors;
};

} // namespace

class MediaDecoder : public QObject {
    Q_OBJECT

private:
    QTemporaryDir music_, home_, sockets_, cache_;
    Paths paths_;
    int listener_ = -1;

    // 1: worked, 0: refused (an error, or killed for the call), -1: the
    // child ended otherwise.
    int inLockedChild(Attempt what) {
        int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return -1;
        const pid_t child = fork();
        if (child == 0) {
            Held held;
            held.file = open(paths_.chosen.c_str(), O_RDONLY | O_CLOEXEC);
            held.server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            // The terminal is the child's controlling one, the one TIOCSTI types into.
            setsid();
            held.terminal = open(ptsname(master), O_RDWR | O_CLOEXEC);
            if (held.file < 0 || held.server < 0 || held.terminal < 0) _exit(2);
            setenv("HOME", paths_.home.c_str(), 1);
            const decoderlock::Outcome outcome = decoderlock::lockDown({paths_.registry});
            if (!outcome.seccomp || !outcome.noNewPrivileges) _exit(3);
            _exit(attempt(what, held, paths_) ? 1 : 0);
        }
        int status = 0;
        const bool waited = waitpid(child, &status, 0) == child;
        close(master);
        if (!waited) return -1;
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGSYS) return 0;
        return WIFEXITED(status) && WEXITSTATUS(status) <= 1 ? WEXITSTATUS(status) : -1;
    }

    // Runs the decoder program on `path` with the session's addresses in its
    // environment, as the program's own would be, and reads what it sends.
    Decoded decode(const QString& path, bool video) {
        Decoded out;
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return out;
        const std::string decoder =
            QFile::encodeName(QCoreApplication::applicationDirPath() + "/lunohrai-media-decoder")
                .toStdString();
        const pid_t child = fork();
        const QByteArray log = QFile::encodeName(cache_.filePath("decoder.log"));
        if (child == 0) {
            dup2(pair[1], STDIN_FILENO);
            // Its log, as the host keeps one: not the test's terminal.
            const int logFd = open(log.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            dup2(logFd, STDERR_FILENO);
            for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY",
                                     "PULSE_SERVER", "XAUTHORITY", "SSH_AUTH_SOCK"})
                setenv(name, "unix:path=/nowhere", 1);
            execl(decoder.c_str(), "lunohrai-media-decoder", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pair[1]);
        const int file = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        const std::uint32_t withVideo = video ? 1 : 0;
        frames::sendMessage(pair[0], frames::encodeValue(frames::Type::Open, withVideo), file);
        close(file);
        frames::FrameReader reader(frames::FrameReader::Side::FromDecoder);
        std::vector<char> chunk(frames::FrameReader::maxChunk);
        timeval limit{20, 0};
        setsockopt(pair[0], SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        while (!out.ended && !out.failure) {
            const ssize_t got = read(pair[0], chunk.data(), chunk.size());
            if (got <= 0 || !reader.append(chunk.data(), std::size_t(got))) break;
            while (auto frame = reader.next()) {
                if (frame->type == frames::Type::Streams) {
                    out.streams = frame->as<frames::Streams>();
                    // A look at the decoder while it works.
                    const QString proc = QStringLiteral("/proc/%1/").arg(child);
                    QFile status(proc + "status"), environ(proc + "environ");
                    if (status.open(QIODevice::ReadOnly)) out.status = status.readAll();
                    if (environ.open(QIODevice::ReadOnly)) out.environ = environ.readAll();
                    for (const QString& fd : QDir(proc + "fd").entryList(QDir::Files)) {
                        char target[512];
                        const ssize_t size =
                            readlink(QFile::encodeName(proc + "fd/" + fd).constData(), target,
                                     sizeof target);
                        if (size > 0)
                            out.descriptors << QFile::decodeName(QByteArray(target, size));
                    }
                } else if (frame->type == frames::Type::Audio) {
                    out.audioBytes += frame->payload.size();
                } else if (frame->type == frames::Type::Picture) {
                    ++out.pictures;
                } else if (frame->type == frames::Type::End) {
                    out.ended = true;
                } else if (frame->type == frames::Type::Failure) {
                    out.failure = static_cast<hostproto::Failure>(frame->as<std::uint32_t>());
                }
            }
        }
        close(pair[0]);
        int status = 0;
        waitpid(child, &status, 0);
        return out;
    }

private slots:
    void initTestCase() {
        QVERIFY(music_.isValid() && home_.isValid() && sockets_.isValid() && cache_.isValid());
        QVERIFY(makeMedia(music_.filePath("chosen.wav"), 300));
        QFile secret(home_.filePath("secret.txt"));
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.write("keys\n");
        secret.close();
        // The plugin registry, made outside the sandbox as the host makes it.
        paths_.registry = QFile::encodeName(cache_.filePath("registry.bin")).toStdString();
        qputenv("GST_REGISTRY", paths_.registry.c_str());
        QProcess inspect;
        inspect.start("gst-inspect-1.0", {"coreelements"});
        QVERIFY(inspect.waitForFinished(120000) && inspect.exitCode() == 0);
        QVERIFY(QFile::exists(cache_.filePath("registry.bin")));

        sockaddr_un local{};
        local.sun_family = AF_UNIX;
        paths_.listener = QFile::encodeName(sockets_.filePath("bus")).toStdString();
        paths_.listener.copy(local.sun_path, sizeof local.sun_path - 1);
        listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(listener_ >= 0);
        QCOMPARE(bind(listener_, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
        QCOMPARE(listen(listener_, 8), 0);
        paths_.chosen = fileName(music_.filePath("chosen.wav"));
        paths_.home = fileName(home_.path());
        paths_.secret = fileName(secret.fileName());
        paths_.plugin = LUNOHRAI_GST_PLUGIN;
    }

    void cleanupTestCase() {
        if (listener_ >= 0) close(listener_);
    }

    void policy_data() {
        QTest::addColumn<int>("what");
        QTest::addColumn<bool>("allowed");
        const auto row = [](const char* tag, Attempt what, bool allowed) {
            QTest::newRow(tag) << int(what) << allowed;
        };
        row("read the passed descriptor", Attempt::ReadPassedFile, true);
        row("load a plugin", Attempt::LoadPlugin, true);
        row("connect to a Unix socket the test listens on", Attempt::ConnectUnixSocket, false);
        row("open a socket of any family", Attempt::SocketOfAnyFamily, false);
        row("set up io_uring", Attempt::IoUring, false);
        row("open the file by its path", Attempt::OpenInFolder, false);
        row("open a file in HOME", Attempt::OpenInHome, false);
        row("create a file in /dev/shm", Attempt::CreateInDevShm, false);
        row("type into a terminal (TIOCSTI)", Attempt::TypeIntoTerminal, false);
        row("signal the test", Attempt::SignalTheTest, false);
        row("run /bin/true", Attempt::RunProgram, false);
        row("start a process", Attempt::StartProcess, false);
        row("map memory writable and executable", Attempt::WritableExecutableMemory, false);
        row("make a user namespace", Attempt::NewNamespace, false);
        row("ptrace the test", Attempt::PtraceTheTest, false);
        row("take a descriptor of the test", Attempt::TakeTheTestsDescriptor, false);
    }
    void policy() {
        QFETCH(int, what);
        QFETCH(bool, allowed);
        QCOMPARE(inLockedChild(Attempt(what)), allowed ? 1 : 0);
    }

    void decodes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("video");
        QTest::newRow("wav") << "tone.wav" << false;
        QTest::newRow("mp3") << "tone.mp3" << false;
        QTest::newRow("mid") << "tune.mid" << false;
        QTest::newRow("wma") << "tone.wma" << false;
        QTest::newRow("avi") << "clip.avi" << true;
    }
    // The real program, locked down before GStreamer starts: it reads the
    // descriptor, loads its plugins and decodes.
    void decodes() {
        QFETCH(QString, name);
        QFETCH(bool, video);
        const QString path = music_.filePath(name);
        QVERIFY(makeMedia(path, 500));
        const Decoded decoded = decode(path, video);
        QVERIFY2(!decoded.failure, qPrintable(QString::number(int(*decoded.failure))));
        QVERIFY(decoded.ended);
        QVERIFY(decoded.streams);
        QCOMPARE(decoded.streams->audio, 1u);
        QCOMPARE(decoded.streams->video, video ? 1u : 0u);
        QVERIFY(decoded.audioBytes > 0);
        QCOMPARE(decoded.pictures > 0, video);
        QVERIFY2(decoded.status.contains("\nNoNewPrivs:\t1\n"), decoded.status.constData());
        QVERIFY2(decoded.status.contains("\nSeccomp:\t2\n"), decoded.status.constData());
        for (const char* gone :
             {"DBUS_", "DISPLAY", "WAYLAND_", "PULSE_", "XAUTHORITY", "SSH_AUTH_SOCK", "HOME="})
            QVERIFY2(!decoded.environ.contains(gone), decoded.environ.constData());
        // Its channel, its log, the file, and GStreamer's wake-ups (socket
        // pairs): nothing else.
        const QString log = cache_.filePath("decoder.log");
        for (const QString& target : decoded.descriptors)
            QVERIFY2(target.startsWith("socket:") || target == "/dev/null" || target == log ||
                         target.startsWith("anon_inode:") || target == path,
                     qPrintable(target));
        // Every socket it holds is a pair of its own or its channel.
        QVERIFY(decoded.descriptors.filter("socket:").size() >= 1);
    }
};

QTEST_GUILESS_MAIN(MediaDecoder)
#include "tst_media_decoder.moc"
