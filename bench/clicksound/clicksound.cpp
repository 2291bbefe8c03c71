// SPDX-License-Identifier: GPL-3.0-or-later
// Click to first sound of the real program, side by side with gst-play-1.0,
// on the user's road: the program started by exec under an X server with a
// window manager, the file chosen through the open button and the dialog,
// the window expanded, the entry clicked with the pointer (XTest), the
// sound heard as the first loud sample on the monitor of a sound server's
// null sink. Run by run.sh, which provides the X server, the sound server and
// the files; see README.md.
//
//   bench_clicksound <program> <rounds> <file>...
//
// Per file and round, interleaved: gst-play-1.0 from exec to first sound;
// the program's first click (no media host ran for that file yet) and a
// later click on the same entry; for the first file also the CPU of each
// side from 3 s to 13 s after the start of the sound; and the longest pause
// of the program's window between two repaints of its running animation
// while the file opens and starts (its event loop never stands still longer).

#include "bench/common/SinkMonitor.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double msBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

[[noreturn]] void die(const std::string& why) {
    std::fprintf(stderr, "bench_clicksound: %s\n", why.c_str());
    std::exit(1);
}

pid_t spawn(const std::vector<std::string>& argv, int stdoutFd = -1, const char* cwd = nullptr) {
    pid_t pid = fork();
    if (pid == 0) {
        if (cwd && chdir(cwd) != 0) _exit(127);
        const int null = open("/dev/null", O_RDWR);
        dup2(stdoutFd >= 0 ? stdoutFd : null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        dup2(null, STDIN_FILENO);
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    return pid;
}

void end(pid_t pid, int sig = SIGKILL) {
    if (pid <= 0) return;
    kill(pid, sig);
    waitpid(pid, nullptr, 0);
}

std::string shell(const std::string& command) {
    std::string out;
    if (FILE* f = popen(command.c_str(), "r")) {
        char chunk[256];
        while (std::fgets(chunk, sizeof chunk, f))
            out += chunk;
        pclose(f);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while ((at = text.find_first_not_of(" \n", at)) != std::string::npos) {
        const std::size_t end = text.find_first_of(" \n", at);
        out.push_back(text.substr(at, end - at));
        at = end;
    }
    return out;
}

// CPU seconds (user + system) of a process and, with `tree`, its children.
double cpuSeconds(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
    FILE* f = std::fopen(path, "r");
    if (!f) return 0;
    char text[2048] = {};
    const size_t got = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    text[got] = 0;
    const char* after = std::strrchr(text, ')');
    if (!after) return 0;
    unsigned long utime = 0, stime = 0;
    // Fields after the name: state ppid pgrp session tty tpgid flags minflt
    // cminflt majflt cmajflt utime stime.
    std::sscanf(after + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime);
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

std::vector<pid_t> children(pid_t parent) {
    std::vector<pid_t> found;
    DIR* proc = opendir("/proc");
    while (const dirent* entry = proc ? readdir(proc) : nullptr) {
        const pid_t pid = std::atoi(entry->d_name);
        if (pid <= 0) continue;
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
        FILE* f = std::fopen(path, "r");
        if (!f) continue;
        char text[1024] = {};
        const size_t got = std::fread(text, 1, sizeof text - 1, f);
        std::fclose(f);
        text[got] = 0;
        const char* after = std::strrchr(text, ')');
        int ppid = 0;
        if (after && std::sscanf(after + 2, "%*c %d", &ppid) == 1 && ppid == parent)
            found.push_back(pid);
    }
    if (proc) closedir(proc);
    return found;
}

// CPU seconds of a process and its descendants that still run (the program,
// its media hosts and their decoders); one that ended in between is not
// counted by either reading, so each reading takes the same set.
std::map<pid_t, double> treeCpu(pid_t root) {
    std::map<pid_t, double> cpu{{root, cpuSeconds(root)}};
    for (pid_t child : children(root))
        cpu.merge(treeCpu(child));
    return cpu;
}

double cpuBetween(const std::map<pid_t, double>& a, const std::map<pid_t, double>& b) {
    double total = 0;
    for (const auto& [pid, seconds] : b) {
        const auto before = a.find(pid);
        total += seconds - (before == a.end() ? 0 : before->second);
    }
    return total;
}

// The sink's monitor, with waits that sleep (this benchmark has no event loop).
class Listener : public SinkMonitor {
public:
    Listener() {
        if (!running()) die("parec delivers nothing");
    }
    // Waits for the sound after arm(); its time from `since` in ms, or -1.
    double waitForSound(Clock::time_point since, std::chrono::milliseconds bound) {
        const auto deadline = Clock::now() + bound;
        while (!heard() && Clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        disarm();
        return heard() ? msBetween(since, heardAt()) : -1;
    }
    // Waits until the monitor has been quiet for `quiet`, at most `bound`.
    bool waitForSilence(std::chrono::milliseconds quiet, std::chrono::milliseconds bound) {
        const auto deadline = Clock::now() + bound;
        while (Clock::now() < deadline) {
            if (Clock::now() - lastLoud() >= quiet) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
};

// The X side: the program's window, its repaints, the pointer.
class Desktop {
public:
    Desktop() {
        display_ = XOpenDisplay(nullptr);
        if (!display_) die("no X display");
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) die("no XTest");
        if (!XDamageQueryExtension(display_, &damageEvent_, &error)) die("no Damage");
    }
    ~Desktop() { XCloseDisplay(display_); }

    // Client area on screen: x, y, width, height.
    bool geometry(Window w, int& x, int& y, int& width, int& height) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(display_, w, &a)) return false;
        Window child;
        XTranslateCoordinates(display_, w, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
        width = a.width;
        height = a.height;
        return true;
    }
    void moveTo(int x, int y) {
        XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
        XSync(display_, False);
    }
    // Presses and releases the left button where the pointer is; the time
    // just before the press leaves this process.
    Clock::time_point click() {
        const auto at = Clock::now();
        XTestFakeButtonEvent(display_, 1, True, CurrentTime);
        XTestFakeButtonEvent(display_, 1, False, CurrentTime);
        XFlush(display_);
        return at;
    }
    // Untimed clicks go through xdotool, as in the end-to-end tests.
    void clickAt(int x, int y) {
        shell("xdotool mousemove " + std::to_string(x) + ' ' + std::to_string(y) + " click 1");
    }

    // From a pointer click at (x, y) to the first paint of a window at least
    // minWidth x minHeight large anywhere on the screen (the server's damage
    // of the root window, rectangle by rectangle, stamped as it arrives); -1
    // when none comes within `limit`. The player's own repaints are smaller.
    double timedWindowPaint(int x, int y, int minWidth, int minHeight,
                            std::chrono::milliseconds limit) {
        moveTo(x, y);
        const Damage screen =
            XDamageCreate(display_, DefaultRootWindow(display_), XDamageReportRawRectangles);
        XSync(display_, False);
        drain();
        const auto t0 = click();
        double ms = -1;
        while (ms < 0 && Clock::now() - t0 < limit) {
            while (ms < 0 && XPending(display_)) {
                XEvent e;
                XNextEvent(display_, &e);
                const auto* d = reinterpret_cast<XDamageNotifyEvent*>(&e);
                if (e.type == damageEvent_ + XDamageNotify && d->damage == screen &&
                    d->area.width >= minWidth && d->area.height >= minHeight)
                    ms = msBetween(t0, Clock::now());
            }
            pollfd p{ConnectionNumber(display_), POLLIN, 0};
            poll(&p, 1, 1);
        }
        XDamageDestroy(display_, screen);
        XSync(display_, False);
        return ms;
    }

    // Repaints of a window (and its children) as they arrive.
    void watchRepaints(Window w) {
        damage_ = XDamageCreate(display_, w, XDamageReportNonEmpty);
        XSync(display_, False);
        drain();
        repaints_.clear();
    }
    void stopWatching() {
        drain();
        if (damage_) XDamageDestroy(display_, damage_);
        damage_ = 0;
        XSync(display_, False);
    }
    // Reads the repaints that have arrived, stamping each as it is read.
    void drain() {
        while (XPending(display_)) {
            XEvent e;
            XNextEvent(display_, &e);
            // A notice of a damage object destroyed meanwhile (queued by the
            // sync after its destruction) is stale: subtracting it is an X error.
            if (e.type == damageEvent_ + XDamageNotify &&
                reinterpret_cast<XDamageNotifyEvent*>(&e)->damage == damage_) {
                repaints_.push_back(Clock::now());
                XDamageSubtract(display_, damage_, None, None);
            }
        }
    }
    // Pumps repaints for a while (a thread of their own would need Xlib's
    // thread support; 1 ms polls stamp them closely enough).
    void pump(std::chrono::milliseconds span) {
        const auto until = Clock::now() + span;
        while (Clock::now() < until) {
            drain();
            pollfd p{ConnectionNumber(display_), POLLIN, 0};
            poll(&p, 1, 1);
        }
    }
    // The longest span without a repaint between two times.
    double longestGap(Clock::time_point from, Clock::time_point to) const {
        Clock::time_point last = from;
        double longest = 0;
        for (const auto& t : repaints_) {
            if (t < from) continue;
            if (t > to) break;
            longest = std::max(longest, msBetween(last, t));
            last = t;
        }
        return std::max(longest, msBetween(last, to));
    }

private:
    Display* display_;
    int damageEvent_ = 0;
    Damage damage_ = 0;
    std::vector<Clock::time_point> repaints_;
};

struct Figures {
    std::vector<double> gstPlay, firstClick, laterClick, gstCpu, programCpu, firstGap, laterGap;
    std::vector<double> dialogPaint; // the open button to the dialog's first paint
};

double median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

std::string list(const std::vector<double>& v, const char* format = "%.0f") {
    std::string s;
    for (double x : v) {
        char one[32];
        std::snprintf(one, sizeof one, format, x);
        if (!s.empty()) s += ' ';
        s += one;
    }
    return s;
}

class Bench {
public:
    Bench(std::string program, Listener& ears, Desktop& screen)
        : program_(std::move(program)), ears_(ears), screen_(screen) {}

    double gstPlay(const std::string& file, double* cpuPercent) {
        ears_.waitForSilence(300ms, 5s);
        ears_.arm();
        const auto t0 = Clock::now();
        const pid_t player = spawn({"gst-play-1.0", "--no-interactive", "-q", file});
        const double ms = ears_.waitForSound(t0, 10s);
        if (cpuPercent && ms >= 0) *cpuPercent = cpuWhilePlaying(player, ears_.heardAt(), false);
        end(player);
        return ms;
    }

    // One start of the program: the file chosen, the first click and a
    // later one. Returns false when a step failed.
    bool program(const std::string& file, Figures& f, bool measureCpu) {
        const std::string folder = file.substr(0, file.rfind('/'));
        const std::string name = file.substr(file.rfind('/') + 1);
        ears_.waitForSilence(300ms, 5s);
        const pid_t pid = spawn({program_}, -1, folder.c_str());
        struct Ender {
            pid_t pid;
            ~Ender() { end(pid, SIGTERM); }
        } ender{pid};
        // The player window: the program's visible window titled "Пісня..."
        // that has the player's size (other windows of the program may match).
        shell("timeout 20 xdotool search --sync --onlyvisible --pid " + std::to_string(pid) +
              " --name '^Пісня'");
        std::this_thread::sleep_for(300ms);
        Window w = 0;
        int x = 0, y = 0, width = 0, height = 0;
        for (const std::string& id : words(shell("xdotool search --onlyvisible --pid " +
                                                 std::to_string(pid) + " --name '^Пісня'")))
            if (screen_.geometry(std::stoul(id), x, y, width, height) && width >= 200) {
                w = std::stoul(id);
                break;
            }
        if (!w) return warn("the player window did not appear");
        // The open button; the dialog comes up (the first showing of this
        // program's dialog, timed to its first paint: no other window of that
        // size shows meanwhile), the full path typed into its name box and
        // Return choose the file.
        const double dialogPaint = screen_.timedWindowPaint(x + 43, y + 37, 300, 200, 5s);
        if (dialogPaint >= 0) f.dialogPaint.push_back(dialogPaint);
        const std::string dialog = shell(
            "timeout 15 xdotool search --sync --onlyvisible --name '^(Відкрити|Open)$' | head -n1");
        if (dialog.empty()) return warn("the file dialog did not appear");
        shell("xdotool windowactivate --sync " + dialog);
        std::this_thread::sleep_for(300ms);
        shell("xdotool type --delay 5 '" + file + "'; xdotool key Return");
        if (shell("timeout 10 xdotool search --sync --onlyvisible --pid " + std::to_string(pid) +
                  " --name 'Пісня: " + name + "' | head -n1")
                .empty())
            return warn("the title never named the file");

        // Expand; a user needs a moment to reach the entry.
        screen_.clickAt(x + 12, y + 37);
        for (int i = 0; i < 40; ++i) {
            std::this_thread::sleep_for(25ms);
            screen_.geometry(w, x, y, width, height);
            if (height > 80) break;
        }
        if (height <= 80) return warn("the window did not expand");
        std::this_thread::sleep_for(700ms);

        const int entryX = x + 50, entryY = y + 57;
        const double first = timedClick(w, entryX, entryY, f.firstGap);
        if (first < 0) return warn("no sound after the first click");
        if (measureCpu) f.programCpu.push_back(cpuWhilePlaying(pid, ears_.heardAt(), true));

        // Silence before the later click: Play (now Pause and Stop work), Stop.
        screen_.clickAt(x + 145 + 14, y + 13);
        std::this_thread::sleep_for(300ms);
        screen_.clickAt(x + 201 + 14, y + 13);
        if (!ears_.waitForSilence(400ms, 5s)) return warn("Stop left it sounding");
        const double later = timedClick(w, entryX, entryY, f.laterGap);
        if (later < 0) return warn("no sound after the later click");
        f.firstClick.push_back(first);
        f.laterClick.push_back(later);
        return true;
    }

private:
    bool warn(const char* what) {
        std::fprintf(stderr, "  (round lost: %s)\n", what);
        return false;
    }

    double timedClick(Window w, int x, int y, std::vector<double>& gaps) {
        screen_.moveTo(x, y);
        screen_.watchRepaints(w);
        screen_.pump(300ms);
        ears_.arm();
        const auto t0 = screen_.click();
        while (!ears_.heard() && Clock::now() - t0 < 10s)
            screen_.pump(5ms);
        const double ms = ears_.waitForSound(t0, 0ms);
        if (ms >= 0) {
            screen_.pump(300ms);
            gaps.push_back(screen_.longestGap(t0, ears_.heardAt() + 300ms));
        }
        screen_.stopWatching();
        return ms;
    }

    // CPU percent of one core of the process (and its children) from 3 s to
    // 13 s after the sound began.
    double cpuWhilePlaying(pid_t pid, Clock::time_point soundAt, bool tree) {
        std::this_thread::sleep_until(soundAt + 3s);
        const auto a = tree ? treeCpu(pid) : std::map<pid_t, double>{{pid, cpuSeconds(pid)}};
        std::this_thread::sleep_until(soundAt + 13s);
        const auto b = tree ? treeCpu(pid) : std::map<pid_t, double>{{pid, cpuSeconds(pid)}};
        return cpuBetween(a, b) * 10; // seconds over 10 s, in percent
    }

    std::string program_;
    Listener& ears_;
    Desktop& screen_;
};

// One build's program under test, with its figures.
struct Side {
    std::string title;
    Bench bench;
    std::map<std::string, Figures> figures;
};

void printTable(const Side& side, const std::vector<std::string>& files) {
    std::printf("\n%s\n\n| file | gst-play exec → sound | first click → sound | ratio | later "
                "click → sound | ratio | longest repaint gap, first / later |\n|---|---|---|---|"
                "---|---|---|\n",
                side.title.c_str());
    for (const auto& file : files) {
        const Figures& f = side.figures.at(file);
        const double g = median(f.gstPlay);
        std::printf("| %s | %.0f ms | %.0f ms | %.2f | %.0f ms | %.2f | %.0f / %.0f ms |\n",
                    file.substr(file.rfind('/') + 1).c_str(), g, median(f.firstClick),
                    median(f.firstClick) / g, median(f.laterClick), median(f.laterClick) / g,
                    median(f.firstGap), median(f.laterGap));
        std::printf(
            "|  raw | %s | %s | | %s | | max %.0f / %.0f |\n", list(f.gstPlay).c_str(),
            list(f.firstClick).c_str(), list(f.laterClick).c_str(),
            f.firstGap.empty() ? -1 : *std::max_element(f.firstGap.begin(), f.firstGap.end()),
            f.laterGap.empty() ? -1 : *std::max_element(f.laterGap.begin(), f.laterGap.end()));
    }
    const Figures& f = side.figures.at(files.front());
    std::printf("\nCPU while playing %s, 3 s to 13 s after the sound began, %% of one core: "
                "gst-play-1.0 %.2f, program + host %.2f, ratio %.2f (raw: %s | %s)\n",
                files.front().substr(files.front().rfind('/') + 1).c_str(), median(f.gstCpu),
                median(f.programCpu), median(f.programCpu) / median(f.gstCpu),
                list(f.gstCpu, "%.2f").c_str(), list(f.programCpu, "%.2f").c_str());
    std::vector<double> dialog;
    for (const auto& file : files)
        dialog.insert(dialog.end(), side.figures.at(file).dialogPaint.begin(),
                      side.figures.at(file).dialogPaint.end());
    std::printf("\nOpen button click → the file dialog's first paint (its first showing in a "
                "freshly started program): median %.0f ms (raw: %s)\n",
                median(dialog), list(dialog).c_str());
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) die("usage: bench_clicksound <program>[:<earlier program>] <rounds> <file>...");
    const std::string programs = argv[1];
    const int rounds = std::atoi(argv[2]);
    std::vector<std::string> files(argv + 3, argv + argc);
    std::signal(SIGPIPE, SIG_IGN);
    Desktop screen;
    Listener ears;
    // This build, and an earlier one measured in the same rounds when given.
    std::vector<Side> sides;
    const std::size_t colon = programs.find(':');
    sides.push_back({"This build", Bench(programs.substr(0, colon), ears, screen), {}});
    if (colon != std::string::npos)
        sides.push_back({"The earlier build", Bench(programs.substr(colon + 1), ears, screen), {}});
    for (int round = 0; round < rounds; ++round) {
        for (const auto& file : files) {
            const bool cpu = file == files.front();
            // Alternate which goes first, so that none always meets a warmer
            // disk cache or a quieter machine.
            double gstCpu = 0, gstMs = -1;
            const auto reference = [&] {
                gstMs = sides.front().bench.gstPlay(file, cpu ? &gstCpu : nullptr);
            };
            if (round % 2) reference();
            for (std::size_t i = 0; i < sides.size(); ++i) {
                Side& side = sides[(i + round) % sides.size()];
                side.bench.program(file, side.figures[file], cpu);
            }
            if (!(round % 2)) reference();
            for (Side& side : sides) {
                Figures& f = side.figures[file];
                if (gstMs >= 0) {
                    f.gstPlay.push_back(gstMs);
                    if (cpu) f.gstCpu.push_back(gstCpu);
                }
                std::fprintf(stderr, "round %d %s (%s): gst-play %s | first %s | later %s\n",
                             round + 1, file.c_str(), side.title.c_str(), list(f.gstPlay).c_str(),
                             list(f.firstClick).c_str(), list(f.laterClick).c_str());
            }
        }
    }
    for (const Side& side : sides)
        printTable(side, files);
    return 0;
}
