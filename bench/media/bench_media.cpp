// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmarks of the media layer (not tests), side by side with gst-play-1.0:
//
//   bench_media first-sound [runs]   click to first sound at a PulseAudio null sink
//   bench_media cpu [seconds]        CPU while playing a 320 kbit/s MP3
//   bench_media cycles [count]       memory over open/play/close cycles
//   bench_media replay [presses]     Play after the end, again and again
//
// first-sound and cpu start a PulseAudio server of their own with a null sink
// (private folders) and listen on its monitor; cycles runs with whatever
// output the host finds.

#include "bench/common/SinkMonitor.h"
#include "media/Mci.h"
#include "media/MciLayer.h"
#include "tests/media/MediaFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Handed to `posix_spawnp`, so spawned players get this process's environment, including the
// `XDG_RUNTIME_DIR` that `SoundServer` sets.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Queued media replies, timers and monitor signals keep being delivered while waiting about `ms`
// milliseconds.
void spin(int ms) {
    // Runs the event loop without busy waiting.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The child's stderr is forwarded to ours; this fails on a nonzero exit or when the child is still
// running after 60 s.
bool run(const QString& program, const QStringList& args) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, args);
    return process.waitForFinished(60000) && process.exitCode() == 0;
}

// A 320 kbit/s MP3 of a tone, `seconds` long.
QString makeMp3(const QTemporaryDir& dir, int seconds) {
    // `seconds × 10` buffers of 4410 samples each, so 10 s gives 100 buffers and 441,000 samples.
    const QString path = dir.filePath("tone-320k.mp3");
    QStringList args = QProcess::splitCommand(
        QStringLiteral("-q audiotestsrc num-buffers=%1 samplesperbuffer=4410 ! audioconvert ! "
                       "lamemp3enc target=bitrate bitrate=320 cbr=true ! xingmux ! filesink")
            .arg(seconds * 10));
    // The location is appended after the split, so a path with spaces stays one argument; the
    // encoder's result is ignored, and the path is returned either way.
    args << "location=" + path;
    run("gst-launch-1.0", args);
    return path;
}

// CPU time of a process in seconds (user + system), from /proc.
double cpuSeconds(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return 0;
    const QByteArray text = stat.readAll();
    // The process name in parentheses may hold spaces, so fields are counted from two bytes after
    // the last ')'; utime and stime are clock ticks, divided by ticks per second.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // Fields after the name: state(0) ppid(1) ... utime(11) stime(12).
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / sysconf(_SC_CLK_TCK);
}

// Returns the first number on the "VmRSS:" line, in kB, or 0 when the process or the line is gone.
long rssKb(pid_t pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Takes a copy to sort and picks the upper middle: {3,1,4,2} gives 3; an empty list gives 0.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// A PulseAudio server of the benchmark's own, with one null sink "bench".
class SoundServer {
public:
    // A private HOME and runtime folder, with PULSE_SERVER removed, keep the server apart from any
    // other PulseAudio server; "-n" skips the default script, so only the native protocol and the
    // null sink are loaded.
    SoundServer() {
        QDir(home_.path()).mkpath(".");
        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.insert("HOME", home_.path());
        environment_.insert("XDG_RUNTIME_DIR", runtime_.path());
        environment_.remove("PULSE_SERVER");
        server_.setProcessEnvironment(environment_);
        server_.start("pulseaudio", {"-n", "--daemonize=no", "--exit-idle-time=-1", "--log-level=0",
                                     "--load=module-native-protocol-unix",
                                     "--load=module-null-sink sink_name=bench"});
        // Waits up to 100 × 50 ms = 5 s for the socket to appear; `ready()` reports whether it
        // did.
        for (int i = 0; i < 100 && !QFileInfo::exists(runtime_.filePath("pulse/native")); ++i)
            QThread::msleep(50);
        // This process, its media host, gst-play-1.0 and parec all reach the
        // server through the runtime folder, as PulseAudio clients do.
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
        // Changed after the server starts, so that this process and every child it starts later
        // reach this server.
        qunsetenv("PULSE_SERVER");
    }
    // Asks the server to stop, and kills it if it has not ended within 5 s.
    ~SoundServer() {
        server_.terminate();
        if (!server_.waitForFinished(5000)) server_.kill();
    }
    bool ready() const { return QFileInfo::exists(runtime_.filePath("pulse/native")); }
    pid_t pid() const { return static_cast<pid_t>(server_.processId()); }

private:
    // `server_` is declared last, so it is destroyed before the temporary folders it uses are
    // removed.
    QTemporaryDir home_, runtime_;
    QProcessEnvironment environment_;
    QProcess server_;
};

// Stderr always goes to /dev/null; stdout goes to `stdoutFd` when one is given, else also to
// /dev/null.
pid_t spawn(const std::vector<std::string>& argv, int stdoutFd = -1) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    posix_spawn_file_actions_adddup2(&actions, null, STDERR_FILENO);
    if (stdoutFd < 0) posix_spawn_file_actions_adddup2(&actions, null, STDOUT_FILENO);
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // A failed spawn yields pid 0, which `end()` ignores.
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    close(null);
    return pid;
}

// Kills and then reaps the child, so no zombie stays behind between runs.
void end(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// The sink's monitor, with waits that run the event loop: the main thread
// may have media requests on their way.
class Listener : public SinkMonitor {
public:
    // Waits for the first sound after arm(); seconds, or -1 on timeout.
    double waitForSound(Clock::time_point since, int timeoutMs) {
        // Polls every 2 ms through the event loop until the monitor has heard sound or the
        // deadline passes, then disarms it.
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!heard() && Clock::now() < deadline)
            spin(2);
        disarm();
        if (!heard()) return -1;
        return std::chrono::duration<double>(heardAt() - since).count();
    }
    // Always waits the full `ms`, then is true only when nothing loud was heard since the wait
    // began.
    bool silentFor(int ms) {
        const auto from = Clock::now();
        const auto until = from + std::chrono::milliseconds(ms);
        while (Clock::now() < until)
            spin(10);
        return lastLoud() < from;
    }
};

// An id of 0 means no device is open.
struct Device {
    MCIDEVICEID id = 0;
    bool open(const QString& file) {
        MciOpenParms parms;
        parms.elementName = QFile::encodeName(file).toStdString();
        // The id is taken even when opening fails; `close()` skips an id of 0.
        const MCIERROR error = mciSendCommandA(0, MCI_OPEN, MCI_OPEN_ELEMENT | MCI_WAIT, parms);
        id = parms.deviceId;
        return error == MCIERR_NONE;
    }
    // No wait flag, so play returns at once and the timing runs until the sink hears sound.
    void play() { mciSendCommandA(id, MCI_PLAY, MCI_FLAGS_NONE); }
    void close() {
        if (id) mciSendCommandA(id, MCI_CLOSE, MCI_WAIT);
        id = 0;
    }
};

// Prints in milliseconds; an empty list prints nothing.
void report(const char* what, const std::vector<double>& seconds) {
    if (seconds.empty()) return;
    std::printf("  %-34s median %6.0f ms   min %6.0f   max %6.0f   (%zu runs)\n", what,
                median(seconds) * 1000, *std::min_element(seconds.begin(), seconds.end()) * 1000,
                *std::max_element(seconds.begin(), seconds.end()) * 1000, seconds.size());
}

// Each run times three starts in turn: gst-play-1.0 from exec, a first click with no host running,
// and a later click with the host warm.
int firstSound(const QString& file, int runs) {
    SoundServer server;
    if (!server.ready()) return std::fprintf(stderr, "no PulseAudio server\n"), 1;
    Listener listener;
    // Gives the monitor time to start before the first run is armed.
    spin(500);
    std::vector<double> gstPlay, firstClick, laterClick;
    Device device;
    for (int i = 0; i < runs; ++i) {
        // gst-play-1.0: from exec to its first sound.
        listener.arm();
        auto t0 = Clock::now();
        const pid_t player = spawn({"gst-play-1.0", "--no-interactive", "-q", file.toStdString()});
        if (const double s = listener.waitForSound(t0, 10000); s >= 0) gstPlay.push_back(s);
        end(player);
        // The 400 ms quiet waits keep one measurement's sound out of the next.
        listener.silentFor(400);

        // The first click: no host runs yet (the layer starts afresh).
        device.close();
        // Shutting the layer down makes the next open start a host afresh.
        MciLayer::shutdown();
        listener.arm();
        t0 = Clock::now();
        if (device.open(file)) device.play();
        if (const double s = listener.waitForSound(t0, 10000); s >= 0) firstClick.push_back(s);
        listener.silentFor(0);

        // A later click, as the play sequence does it: close, open, play.
        device.close();
        listener.silentFor(400);
        listener.arm();
        t0 = Clock::now();
        device.close();
        if (device.open(file)) device.play();
        if (const double s = listener.waitForSound(t0, 10000); s >= 0) laterClick.push_back(s);
        device.close();
        listener.silentFor(400);
    }
    std::printf("Click to first sound (320 kbit/s MP3, PulseAudio null sink):\n");
    report("gst-play-1.0, exec to sound", gstPlay);
    report("first click (host starts)", firstClick);
    report("later click (warm host)", laterClick);
    // Ratios are printed only when all three lists have values, comparing medians.
    if (!gstPlay.empty() && !firstClick.empty() && !laterClick.empty())
        std::printf("  ratios to gst-play-1.0: first %.2f, later %.2f\n",
                    median(firstClick) / median(gstPlay), median(laterClick) / median(gstPlay));
    MciLayer::shutdown();
    return 0;
}

// `measure` waits 1.5 s past the start, then turns the CPU time used over `seconds` into a
// percentage of one core: 0.25 s over 10 s is 2.5 %; an `other` of 0 reads as 0.
int cpu(const QString& file, int seconds) {
    SoundServer server;
    if (!server.ready()) return std::fprintf(stderr, "no PulseAudio server\n"), 1;
    const auto measure = [&](pid_t pid, pid_t other) {
        spin(1500); // past the start
        const double a = cpuSeconds(pid), b = cpuSeconds(other), s = cpuSeconds(server.pid());
        spin(seconds * 1000);
        return std::array<double, 3>{(cpuSeconds(pid) - a) / seconds * 100,
                                     other ? (cpuSeconds(other) - b) / seconds * 100 : 0,
                                     (cpuSeconds(server.pid()) - s) / seconds * 100};
    };
    const pid_t player = spawn({"gst-play-1.0", "--no-interactive", "-q", file.toStdString()});
    const auto theirs = measure(player, 0);
    end(player);

    Device device;
    device.open(file);
    device.play();
    // The media host of this device and this program are measured together, and the printed ratio
    // sums both.
    const auto ours = measure(MciLayer::existing()->hostOf(device.id), getpid());
    device.close();
    MciLayer::shutdown();

    std::printf("CPU while playing a 320 kbit/s MP3 (%% of one core, over %d s):\n", seconds);
    std::printf("  gst-play-1.0                 %5.2f %%   (sound server %5.2f %%)\n", theirs[0],
                theirs[2]);
    std::printf("  media host + program         %5.2f %% + %.2f %%   (sound server %5.2f %%)\n",
                ours[0], ours[1], ours[2]);
    if (theirs[0] > 0) std::printf("  ratio %.2f\n", (ours[0] + ours[1]) / theirs[0]);
    return 0;
}

// Memory is sampled at cycle 1 and at every 100th; the host's RSS is read while it plays, before
// close.
int cycles(const QString& file, int count) {
    Device device;
    QElapsedTimer clock;
    clock.start();
    std::printf("Open, play, close cycles on %s:\n", qPrintable(QFileInfo(file).fileName()));
    std::printf("  %6s %12s %12s %10s\n", "cycle", "program kB", "host kB", "ms/cycle");
    qint64 last = 0;
    for (int i = 1; i <= count; ++i) {
        if (!device.open(file)) return std::fprintf(stderr, "open failed at %d\n", i), 1;
        device.play();
        const pid_t host = MciLayer::existing()->hostOf(device.id);
        const long hostKb = i % 100 == 0 || i == 1 ? rssKb(host) : 0;
        device.close();
        // Lets queued replies and cleanup run between cycles.
        QCoreApplication::processEvents();
        // The first row's ms/cycle covers one cycle, and each later row averages the 100 cycles
        // since the previous row.
        if (i % 100 == 0 || i == 1) {
            std::printf("  %6d %12ld %12ld %10.1f\n", i, rssKb(getpid()), hostKb,
                        double(clock.elapsed() - last) / (i == 1 ? 1 : 100));
            std::fflush(stdout);
            last = clock.elapsed();
        }
    }
    MciLayer::shutdown();
    return 0;
}

// Play after the end, pressed again and again on short WAV files with a
// sound server: every press must reach its end.
int replay(const QTemporaryDir& dir, int presses) {
    // Files of 100, 300 and 800 ms are each pressed `presses` times; the exit code is 1 when any
    // press stalled.
    SoundServer server;
    if (!server.ready()) return std::fprintf(stderr, "no PulseAudio server\n"), 1;
    int total = 0;
    for (const int ms : {100, 300, 800}) {
        const QString file = dir.filePath(QStringLiteral("short%1.wav").arg(ms));
        if (!media_test::makeMedia(file, ms)) return 1;
        Device device;
        if (!device.open(file)) return std::fprintf(stderr, "cannot open %d ms\n", ms), 1;
        QElapsedTimer clock;
        clock.start();
        const int stalled = media_test::stalledReplays(device.id, presses, 3000);
        total += stalled;
        std::printf("  %4d ms file: %d presses, %d stalled (%.1f s)\n", ms, presses, stalled,
                    double(clock.elapsed()) / 1000);
        std::fflush(stdout);
        device.close();
    }
    MciLayer::shutdown();
    return total == 0 ? 0 : 1;
}

} // namespace

// The temporary folder lives for the whole command, holding the generated MP3 or WAV files.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString command = args.value(1);
    QTemporaryDir dir;
    // First-sound uses a 10 s MP3, cpu a 30 s one and cycles a 2 s one; the defaults are 11 runs,
    // 10 seconds, 1000 cycles and 200 presses.
    if (command == "first-sound") return firstSound(makeMp3(dir, 10), args.value(2, "11").toInt());
    if (command == "cpu") return cpu(makeMp3(dir, 30), args.value(2, "10").toInt());
    if (command == "cycles") return cycles(makeMp3(dir, 2), args.value(2, "1000").toInt());
    if (command == "replay") return replay(dir, args.value(2, "200").toInt());
    std::fprintf(stderr, "usage: bench_media first-sound [runs] | cpu [seconds] | cycles [count] "
                         "| replay [presses]\n");
    return 2;
}
