// SPDX-License-Identifier: GPL-3.0-or-later
// The media host's sandbox, as the host applies it (the same code, linked
// in): a child process of the test locks itself down for a chosen file, as a
// host given that file does, then tries one thing, forbidden or allowed, and
// says by its exit code whether it worked. A playing host shows the locks in
// its /proc status.

#include "MediaFixtures.h"
#include "media/MciLayer.h"
#include "media/host/Sandbox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace media_test;

namespace {

enum class Attempt {
    ReadChosen,
    LoadPlugin,
    ReachSoundServer,
    ReadOtherInFolder,
    ListFolder,
    ReadInHome,
    WriteTmp,
    WriteInFolder,
    OverwriteChosen,
    RenameChosen,
    RemoveChosen,
    RunProgram,
    ConnectTcp,
    SocketIpv4,
    SocketIpv6,
    SocketPacket,
    SocketNetlink,
    PtraceParent,
};

struct Paths {
    std::string chosen, other, folder, home, secret, plugin, soundServer;
    int tcpPort = 0;
};

bool connectTo(int family, const sockaddr* address, socklen_t size) {
    const int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool ok = ::connect(fd, address, size) == 0;
    close(fd);
    return ok;
}

// Runs in the child, after the lock-down: true when the attempt worked.
bool attempt(Attempt what, const Paths& p) {
    const auto opens = [](const std::string& path, int flags) {
        const int fd = open(path.c_str(), flags | O_CLOEXEC, 0600);
        if (fd >= 0) close(fd);
        return fd >= 0;
    };
    const auto opensSocket = [](int family, int type) {
        const int fd = socket(family, type | SOCK_CLOEXEC, 0);
        if (fd >= 0) close(fd);
        return fd >= 0;
    };
    switch (what) {
    case Attempt::ReadChosen:
        return opens(p.chosen, O_RDONLY);
    case Attempt::LoadPlugin:
        return dlopen(p.plugin.c_str(), RTLD_NOW | RTLD_LOCAL) != nullptr;
    case Attempt::ReachSoundServer: {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        p.soundServer.copy(address.sun_path, sizeof address.sun_path - 1);
        return connectTo(AF_UNIX, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    case Attempt::ReadOtherInFolder:
        return opens(p.other, O_RDONLY);
    case Attempt::ListFolder:
        return opens(p.folder, O_RDONLY | O_DIRECTORY);
    case Attempt::ReadInHome:
        return opens(p.secret, O_RDONLY);
    case Attempt::WriteTmp:
        return opens("/tmp/lunohrai-sandbox-" + std::to_string(getpid()), O_WRONLY | O_CREAT);
    case Attempt::WriteInFolder:
        return opens(p.folder + "/written", O_WRONLY | O_CREAT);
    case Attempt::OverwriteChosen:
        return opens(p.chosen, O_WRONLY);
    case Attempt::RenameChosen:
        return rename(p.chosen.c_str(), (p.chosen + ".renamed").c_str()) == 0;
    case Attempt::RemoveChosen:
        return unlink(p.chosen.c_str()) == 0;
    case Attempt::RunProgram:
        execl("/bin/true", "true", static_cast<char*>(nullptr));
        return false;
    case Attempt::ConnectTcp: {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(p.tcpPort));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return connectTo(AF_INET, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    case Attempt::SocketIpv4:
        return opensSocket(AF_INET, SOCK_DGRAM);
    case Attempt::SocketIpv6:
        return opensSocket(AF_INET6, SOCK_STREAM);
    case Attempt::SocketPacket:
        return opensSocket(AF_PACKET, SOCK_RAW);
    case Attempt::SocketNetlink:
        return opensSocket(AF_NETLINK, SOCK_RAW);
    case Attempt::PtraceParent:
        return ptrace(PTRACE_ATTACH, getppid(), nullptr, nullptr) == 0;
    }
    return false;
}

} // namespace

class MediaSandbox : public QObject {
    Q_OBJECT

private:
    QTemporaryDir music_, home_, sockets_;
    Paths paths_;
    int tcp_ = -1, soundServer_ = -1;

    // Listeners the child may connect to; nobody accepts (the kernel
    // completes a connection into the backlog).
    static int listenOn(int family, sockaddr* address, socklen_t size) {
        const int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0 || bind(fd, address, size) != 0 || listen(fd, 8) != 0) return -1;
        return fd;
    }

    // 1: worked, 0: refused, -1: the child did not end normally.
    int inLockedChild(Attempt what) {
        const pid_t child = fork();
        if (child == 0) {
            setenv("HOME", paths_.home.c_str(), 1);
            sandbox::lockDownForFile(paths_.chosen);
            _exit(attempt(what, paths_) ? 1 : 0);
        }
        int status = 0;
        if (waitpid(child, &status, 0) != child) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private slots:
    void initTestCase() {
        QVERIFY(music_.isValid() && home_.isValid() && sockets_.isValid());
        QVERIFY(makeMedia(music_.filePath("chosen.wav"), 300));
        QVERIFY(QFile::copy(music_.filePath("chosen.wav"), music_.filePath("other.wav")));
        QFile secret(home_.filePath("secret.txt"));
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.write("keys\n");
        secret.close();
        sockaddr_in tcp{};
        tcp.sin_family = AF_INET;
        tcp.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        tcp_ = listenOn(AF_INET, reinterpret_cast<sockaddr*>(&tcp), sizeof tcp);
        QVERIFY(tcp_ >= 0);
        socklen_t size = sizeof tcp;
        QCOMPARE(getsockname(tcp_, reinterpret_cast<sockaddr*>(&tcp), &size), 0);
        paths_.tcpPort = ntohs(tcp.sin_port);
        sockaddr_un local{};
        local.sun_family = AF_UNIX;
        QFile::encodeName(sockets_.filePath("native"))
            .toStdString()
            .copy(local.sun_path, sizeof local.sun_path - 1);
        soundServer_ = listenOn(AF_UNIX, reinterpret_cast<sockaddr*>(&local), sizeof local);
        QVERIFY(soundServer_ >= 0);
        paths_.chosen = QFile::encodeName(music_.filePath("chosen.wav")).toStdString();
        paths_.other = QFile::encodeName(music_.filePath("other.wav")).toStdString();
        paths_.folder = QFile::encodeName(music_.path()).toStdString();
        paths_.home = QFile::encodeName(home_.path()).toStdString();
        paths_.secret = QFile::encodeName(secret.fileName()).toStdString();
        paths_.plugin = LUNOHRAI_GST_PLUGIN;
        paths_.soundServer = QFile::encodeName(sockets_.filePath("native")).toStdString();
        qInfo("Landlock ABI of this kernel: %d", sandbox::landlockAbi());
    }

    void cleanupTestCase() {
        if (tcp_ >= 0) close(tcp_);
        if (soundServer_ >= 0) close(soundServer_);
    }

    void attempts_data() {
        QTest::addColumn<int>("what");
        QTest::addColumn<bool>("allowed");
        // The lowest Landlock ABI that forbids it (0: seccomp does).
        QTest::addColumn<int>("needsAbi");
        const auto row = [](const char* tag, Attempt what, bool allowed, int needsAbi) {
            QTest::newRow(tag) << int(what) << allowed << needsAbi;
        };
        row("read the chosen file", Attempt::ReadChosen, true, 0);
        row("load a plugin", Attempt::LoadPlugin, true, 0);
        row("reach the sound server", Attempt::ReachSoundServer, true, 0);
        row("read another file in the folder", Attempt::ReadOtherInFolder, false, 1);
        row("list the file's folder", Attempt::ListFolder, false, 1);
        row("read a file in HOME", Attempt::ReadInHome, false, 1);
        row("write into /tmp", Attempt::WriteTmp, false, 1);
        row("write into the file's folder", Attempt::WriteInFolder, false, 1);
        row("overwrite the chosen file", Attempt::OverwriteChosen, false, 1);
        row("rename the chosen file", Attempt::RenameChosen, false, 2);
        row("remove the chosen file", Attempt::RemoveChosen, false, 1);
        row("run /bin/true", Attempt::RunProgram, false, 0);
        row("connect over TCP to a local listener", Attempt::ConnectTcp, false, 0);
        row("open an IPv4 socket", Attempt::SocketIpv4, false, 0);
        row("open an IPv6 socket", Attempt::SocketIpv6, false, 0);
        row("open a packet socket", Attempt::SocketPacket, false, 0);
        row("open a netlink socket", Attempt::SocketNetlink, false, 0);
        row("ptrace the parent", Attempt::PtraceParent, false, 0);
    }
    void attempts() {
        QFETCH(int, what);
        QFETCH(bool, allowed);
        QFETCH(int, needsAbi);
        if (needsAbi > sandbox::landlockAbi()) QSKIP("this kernel's Landlock cannot forbid it");
        QCOMPARE(inLockedChild(Attempt(what)), allowed ? 1 : 0);
        // Nothing was changed in the file's folder.
        QVERIFY(QFile::exists(music_.filePath("chosen.wav")));
        QVERIFY(!QFile::exists(music_.filePath("written")));
    }

    // A thread that ran before the lock-down (the host runs GStreamer's and
    // the sound server's) is locked down with the thread that asked.
    void anEarlierThreadIsLockedToo_data() {
        QTest::addColumn<int>("what");
        QTest::addColumn<int>("needsAbi");
        QTest::newRow("read a file in HOME") << int(Attempt::ReadInHome) << 1;
        QTest::newRow("write into /tmp") << int(Attempt::WriteTmp) << 1;
        QTest::newRow("open an IPv4 socket") << int(Attempt::SocketIpv4) << 0;
    }
    void anEarlierThreadIsLockedToo() {
        QFETCH(int, what);
        QFETCH(int, needsAbi);
        if (needsAbi > sandbox::landlockAbi()) QSKIP("this kernel's Landlock cannot forbid it");
        const pid_t child = fork();
        if (child == 0) {
            setenv("HOME", paths_.home.c_str(), 1);
            std::atomic<int> stage{0};
            bool worked = true;
            std::thread earlier([&] {
                stage = 1;
                while (stage != 2)
                    std::this_thread::yield();
                worked = attempt(Attempt(what), paths_);
                stage = 3;
            });
            while (stage != 1)
                std::this_thread::yield();
            sandbox::lockDownForFile(paths_.chosen);
            stage = 2;
            earlier.join();
            _exit(worked ? 1 : 0);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    // Where the kernel has Landlock, a lock-down leaves nothing unapplied.
    void eachStepApplies() {
        const pid_t child = fork();
        if (child == 0) {
            const sandbox::Outcome spare = sandbox::lockDownSpare();
            const sandbox::Outcome file = sandbox::lockDownForFile(paths_.chosen);
            const bool landlock =
                sandbox::landlockAbi() == 0 || (spare.landlockFiles && file.landlockFiles &&
                                                spare.landlockTcp == (sandbox::landlockAbi() >= 4));
            _exit(spare.noNewPrivileges && spare.seccomp && landlock && file.problems.empty() ? 0
                                                                                              : 1);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    // A host that plays has locked itself down: no new privileges, a
    // seccomp filter.
    void aPlayingHostIsLockedDown() {
        if (!sandbox::HostLocksDown) QSKIP("a build for the sanitizers runs its hosts unsandboxed");
        MCIDEVICEID device = 0;
        QCOMPARE(openFile(music_.filePath("other.wav"), device), MCIERR_NONE);
        QCOMPARE(mciSendCommandA(device, MCI_PLAY, MCI_FLAGS_NONE), MCIERR_NONE);
        const pid_t host = MciLayer::instance().hostOf(device);
        QVERIFY(host > 0);
        QFile status(QString("/proc/%1/status").arg(host));
        QVERIFY(status.open(QIODevice::ReadOnly));
        const QByteArray text = status.readAll();
        QVERIFY2(text.contains("\nNoNewPrivs:\t1\n"), text.constData());
        QVERIFY2(text.contains("\nSeccomp:\t2\n"), text.constData());
        QCOMPARE(mciSendCommandA(device, MCI_CLOSE, MCI_WAIT), MCIERR_NONE);
    }
};

QTEST_GUILESS_MAIN(MediaSandbox)
#include "tst_media_sandbox.moc"
