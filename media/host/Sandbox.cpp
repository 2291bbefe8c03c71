// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/host/Sandbox.h"

#include "media/host/Environment.h"
#include "media/host/Landlock.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <seccomp.h>
#include <set>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace sandbox {

namespace {

// The system's own folders that GStreamer, its plugins, the fonts, the sound
// font and the display and sound libraries read.
constexpr const char* systemFolders[] = {
    "/usr", "/etc", "/lib", "/lib32", "/lib64", "/libx32", "/sys", "/dev", "/var/cache/fontconfig",
    // This process's own entries and the machine's processor facts; never
    // another process's (their environments are readable to the same user).
    "/proc/self", "/proc/thread-self", "/proc/cpuinfo", "/proc/meminfo", "/proc/stat",
    "/proc/sys/kernel", "/proc/sys/vm"};

// Landlock and no_new_privs hold for the thread that asks, and the threads
// it starts later; the host already runs threads of GStreamer, the sound
// server's client and GLib when it locks down. Each of them is asked, by a
// signal, to apply the same ruleset to itself (system calls that are safe in
// a signal handler); seccomp's filter reaches them all by itself (TSYNC).
std::atomic<int> broadcastRuleset{-1};
std::atomic<int> threadsRestricted{0}, threadsFailed{0};

void restrictThisThread(int) {
    const int saved = errno;
    prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
    if (syscall(SYS_landlock_restrict_self, broadcastRuleset.load(), 0) == 0)
        ++threadsRestricted;
    else
        ++threadsFailed;
    errno = saved;
}

// Applies the ruleset to every other thread of the process; false when one
// did not answer in time or could not apply it.
bool restrictOtherThreads(int ruleset) {
    const int signal = SIGRTMIN + 3; // beyond those the C library keeps for itself
    struct sigaction action {
    }, previous{};
    action.sa_handler = &restrictThisThread;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    if (sigaction(signal, &action, &previous) != 0) return false;
    broadcastRuleset = ruleset;
    threadsRestricted = 0;
    threadsFailed = 0;
    const pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
    std::set<pid_t> asked;
    // Again until no thread is new: one started meanwhile by a thread not
    // yet restricted would be missed otherwise.
    for (bool found = true; found;) {
        found = false;
        DIR* tasks = opendir("/proc/self/task");
        if (!tasks) break;
        while (const dirent* entry = readdir(tasks)) {
            const pid_t tid = static_cast<pid_t>(std::atoi(entry->d_name));
            if (tid <= 0 || tid == self || !asked.insert(tid).second) continue;
            if (syscall(SYS_tgkill, getpid(), tid, signal) != 0) asked.erase(tid); // gone
            found = true;
        }
        closedir(tasks);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (threadsRestricted + threadsFailed < static_cast<int>(asked.size()) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    sigaction(signal, &previous, nullptr);
    return threadsFailed == 0 && threadsRestricted == static_cast<int>(asked.size());
}

// Applies a ruleset that forbids `handled` except under the given paths
// (each with the rights given with it), to every thread.
bool restrict(landlock::Handled handled, int abi, const landlock::Allowed& allowed,
              std::vector<std::string>& problems) {
    const int ruleset = landlock::makeRuleset(handled, abi, allowed, problems);
    if (ruleset < 0) return false;
    if (!restrictOtherThreads(ruleset))
        problems.push_back("Landlock: not every thread of the host applied it");
    const bool applied = landlock::restrictSelf(ruleset);
    if (!applied) problems.push_back(std::string("Landlock: ") + std::strerror(errno));
    close(ruleset);
    return applied;
}

bool applySeccomp(std::vector<std::string>& problems) {
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
    if (!filter) {
        problems.push_back("seccomp: no filter");
        return false;
    }
    // Every thread of the process, not only this one.
    seccomp_attr_set(filter, SCMP_FLTATR_CTL_TSYNC, 1);
    bool complete = true;
    // Sockets of the local machine only: the display and the sound server.
    for (const char* call : {"socket", "socketpair"})
        if (seccomp_rule_add(filter, SCMP_ACT_ERRNO(EAFNOSUPPORT),
                             seccomp_syscall_resolve_name(call), 1,
                             SCMP_A0(SCMP_CMP_NE, AF_UNIX)) != 0)
            complete = false;
    // Nothing a decoder needs: other programs, other processes' memory,
    // the kernel's keys, filters, counters, modules and mounts.
    static const char* const forbidden[] = {"execve",
                                            "execveat",
                                            "ptrace",
                                            "process_vm_readv",
                                            "process_vm_writev",
                                            "mount",
                                            "umount2",
                                            "pivot_root",
                                            "chroot",
                                            "fsopen",
                                            "fsmount",
                                            "move_mount",
                                            "open_tree",
                                            "fspick",
                                            "mount_setattr",
                                            "keyctl",
                                            "add_key",
                                            "request_key",
                                            "bpf",
                                            "perf_event_open",
                                            "init_module",
                                            "finit_module",
                                            "delete_module",
                                            "kexec_load",
                                            "kexec_file_load",
                                            "reboot",
                                            "swapon",
                                            "swapoff",
                                            "setns",
                                            "unshare",
                                            "userfaultfd",
                                            "open_by_handle_at",
                                            "name_to_handle_at",
                                            "syslog",
                                            "acct",
                                            "quotactl",
                                            "iopl",
                                            "ioperm",
                                            "settimeofday",
                                            "clock_settime",
                                            "adjtimex",
                                            "clock_adjtime",
                                            "personality"};
    for (const char* call : forbidden) {
        const int number = seccomp_syscall_resolve_name(call);
        if (number == __NR_SCMP_ERROR) continue; // not on this architecture
        if (seccomp_rule_add(filter, SCMP_ACT_ERRNO(EPERM), number, 0) != 0) complete = false;
    }
    if (!complete) problems.push_back("seccomp: some rules could not be made");
    const int loaded = seccomp_load(filter);
    seccomp_release(filter);
    if (loaded != 0) problems.push_back(std::string("seccomp: ") + std::strerror(-loaded));
    return loaded == 0;
}

Outcome spareOutcome;
bool spareDone = false, fileDone = false;

} // namespace

int landlockAbi() {
    return landlock::abi();
}

std::vector<std::string> readableFiles(const std::string& file) {
    std::vector<std::string> files{file};
    const std::string home = environment("HOME");
    std::string xauthority = environment("XAUTHORITY");
    if (xauthority.empty() && !home.empty()) xauthority = home + "/.Xauthority";
    if (!xauthority.empty()) files.push_back(xauthority);
    // The user's ALSA settings, for a sound card played through ALSA.
    if (const std::string alsa = environment("ALSA_CONFIG_PATH"); !alsa.empty())
        files.push_back(alsa);
    if (!home.empty()) files.push_back(home + "/.asoundrc");
    for (std::string& cookie : soundServerCookies())
        files.push_back(std::move(cookie));
    return files;
}

Outcome lockDownSpare() {
    if (spareDone) return spareOutcome;
    spareDone = true;
    Outcome& out = spareOutcome;
    out.noNewPrivileges = prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0;
    if (!out.noNewPrivileges)
        out.problems.push_back("no_new_privs: " + std::string(std::strerror(errno)));
    out.landlockAbi = landlockAbi();
    if (out.landlockAbi > 0) {
        using namespace landlock;
        Handled handled;
        handled.fs = allFsRights(out.landlockAbi) & ~(fsReadFile | fsReadDir | fsIoctlDev);
        handled.net = netBindTcp | netConnectTcp;
        handled.scoped = scopeSignal;
        // The device nodes it plays into (a sound card) stay writable.
        out.landlockFiles =
            restrict(handled, out.landlockAbi, {{"/dev", fsWriteFile}}, out.problems);
        out.landlockTcp = out.landlockFiles && out.landlockAbi >= 4;
    } else {
        out.problems.push_back("Landlock: not offered by this kernel");
    }
    out.seccomp = applySeccomp(out.problems);
    return out;
}

Outcome lockDownForFile(const std::string& file) {
    Outcome out = lockDownSpare();
    out.problems.clear();
    if (fileDone) return out;
    fileDone = true;
    out.landlockFiles = false;
    if (out.landlockAbi == 0) return out;
    using namespace landlock;
    Allowed allowed;
    for (const char* folder : systemFolders)
        allowed.emplace_back(folder, fsReadFile | fsReadDir);
    for (const std::string& readable : readableFiles(file))
        allowed.emplace_back(readable, fsReadFile);
    out.landlockFiles =
        restrict({fsReadFile | fsReadDir, 0, 0}, out.landlockAbi, allowed, out.problems);
    return out;
}

void report(const Outcome& outcome, const char* step) {
    for (const std::string& problem : outcome.problems)
        std::fprintf(stderr, "lunohrai-media-host: sandbox (%s): %s\n", step, problem.c_str());
}

} // namespace sandbox
