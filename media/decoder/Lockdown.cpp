// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/decoder/Lockdown.h"

#include "media/decoder/Landlock.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/sched.h>
#include <seccomp.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace decoderlock {

namespace {

// What GStreamer, GLib, the C library and the plugins read besides the
// file: their libraries, plugins and settings, and facts about this
// process and the machine's processors. Never another process's entries.
constexpr const char* systemFolders[] = {"/usr",          "/etc",
                                         "/lib",          "/lib32",
                                         "/lib64",        "/libx32",
                                         "/proc/self",    "/proc/thread-self",
                                         "/proc/cpuinfo", "/proc/meminfo",
                                         "/proc/stat",    "/proc/sys/kernel",
                                         "/proc/sys/vm",  "/sys/devices/system/cpu",
                                         "/dev/null",     "/dev/urandom"};

bool applyLandlock(const std::vector<std::string>& readable, Outcome& out) {
    using namespace landlock;
    out.landlockAbi = abi();
    if (out.landlockAbi == 0) {
        out.problems.push_back("Landlock: not offered by this kernel");
        return false;
    }
    Allowed allowed;
    for (const char* folder : systemFolders)
        allowed.emplace_back(folder, fsReadFile | fsReadDir);
    for (const std::string& path : readable)
        allowed.emplace_back(path, fsReadFile | fsReadDir);
    // Everything the kernel can forbid: every right on files, TCP, abstract
    // Unix sockets and signals to processes outside the sandbox.
    const Handled handled{allFsRights(out.landlockAbi), netBindTcp | netConnectTcp,
                          scopeAbstractUnixSocket | scopeSignal};
    const int ruleset = makeRuleset(handled, out.landlockAbi, allowed, out.problems);
    if (ruleset < 0) return false;
    const bool applied = restrictSelf(ruleset);
    if (!applied) out.problems.push_back(std::string("Landlock: ") + std::strerror(errno));
    close(ruleset);
    if (applied && out.landlockAbi < 6)
        out.problems.push_back("Landlock: this kernel cannot confine signals and abstract sockets");
    return applied;
}

// Builds the allow-list; false when a rule could not be made.
class Filter {
public:
    Filter() : ctx_(seccomp_init(SCMP_ACT_KILL_PROCESS)) {
        // A binary tree of the calls, not a list: every call of decoding
        // passes the filter, the busiest (futex, read) among the last ones.
        if (ctx_) seccomp_attr_set(ctx_, SCMP_FLTATR_CTL_OPTIMIZE, 2);
    }
    ~Filter() {
        if (ctx_) seccomp_release(ctx_);
    }
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;
    bool valid() const { return ctx_ != nullptr; }
    bool complete() const { return complete_; }

    void add(std::uint32_t action, const char* call,
             std::initializer_list<scmp_arg_cmp> args = {}) {
        const int number = seccomp_syscall_resolve_name(call);
        if (number == __NR_SCMP_ERROR) return; // not on this architecture
        if (seccomp_rule_add_array(ctx_, action, number, static_cast<unsigned>(args.size()),
                                   args.begin()) != 0)
            complete_ = false;
    }
    void allow(const char* call, std::initializer_list<scmp_arg_cmp> args = {}) {
        add(SCMP_ACT_ALLOW, call, args);
    }
    void refuse(int error, const char* call, std::initializer_list<scmp_arg_cmp> args = {}) {
        add(SCMP_ACT_ERRNO(static_cast<std::uint32_t>(error)), call, args);
    }
    int load() { return seccomp_load(ctx_); }

private:
    scmp_filter_ctx ctx_;
    bool complete_ = true;
};

// The calls decoding needs, as measured on every format the program plays
// (threads, memory, reading descriptors, waiting, the channel), and no more.
// clang-format off
constexpr const char* plainCalls[] = {
    "read", "readv", "pread64", "preadv", "preadv2", "write", "writev", "lseek", "close",
    "fstat", "newfstatat", "stat", "lstat", "statx", "access", "faccessat", "faccessat2",
    "readlink", "readlinkat", "getdents64", "getdents", "fcntl", "dup", "dup2", "dup3",
    "munmap", "mremap", "madvise", "brk", "futex", "futex_waitv", "set_robust_list", "rseq",
    "exit", "exit_group", "rt_sigaction", "rt_sigprocmask", "rt_sigreturn", "sigaltstack",
    "restart_syscall", "gettid", "getpid", "getppid", "getuid", "geteuid", "getgid",
    "getegid", "getresuid", "getresgid", "getgroups", "uname", "sysinfo", "getrusage",
    "times", "clock_gettime", "clock_getres", "clock_nanosleep", "nanosleep", "gettimeofday",
    "time", "sched_yield", "sched_getaffinity", "sched_getparam", "sched_getscheduler",
    "sched_get_priority_max", "sched_get_priority_min", "poll", "ppoll", "select", "pselect6",
    "epoll_create1", "epoll_ctl", "epoll_wait", "epoll_pwait", "eventfd2", "pipe2",
    "sendmsg", "recvmsg", "sendto", "recvfrom", "shutdown", "getsockopt", "getrandom",
    "membarrier", "set_tid_address", "arch_prctl", "fadvise64", "getcwd", "getrlimit",
    // Locking its own pages, within the user's limit: libgcrypt, which a
    // plugin loads, warns in the log without it.
    "mlock", "munlock"};

// Calls that libraries only probe (memory placement, scheduling classes,
// file system facts, the mask, a socket's peer, the working folder): an
// error, not death.
constexpr const char* probedCalls[] = {
    "mlock2", "mlockall", "munlockall", "get_mempolicy", "set_mempolicy", "mbind",
    "sched_getattr", "sched_setattr", "sched_setaffinity", "sched_setscheduler", "setpriority",
    "getpriority", "ioprio_set", "umask", "getpeername", "getsockname", "statfs", "fstatfs",
    "memfd_create", "chdir", "fchdir"};
// clang-format on

bool applySeccomp(Outcome& out) {
    Filter filter;
    if (!filter.valid()) {
        out.problems.push_back("seccomp: no filter");
        return false;
    }
    for (const char* call : plainCalls)
        filter.allow(call);
    for (const char* call : probedCalls)
        filter.refuse(EPERM, call);

    // Threads only: no new process, no namespace.
    constexpr scmp_datum_t cloneMask = CLONE_THREAD | CLONE_NEWNS | CLONE_NEWCGROUP | CLONE_NEWUTS |
                                       CLONE_NEWIPC | CLONE_NEWUSER | CLONE_NEWPID | CLONE_NEWNET;
    filter.allow("clone", {SCMP_A0(SCMP_CMP_MASKED_EQ, cloneMask, CLONE_THREAD)});
    // Its flags live in memory a filter cannot read: the C library then uses clone.
    filter.refuse(ENOSYS, "clone3");

    // Memory is never writable and executable at once.
    constexpr scmp_datum_t wx = PROT_WRITE | PROT_EXEC;
    for (const char* call : {"mmap", "mprotect"}) {
        for (const scmp_datum_t prot :
             {scmp_datum_t(0), scmp_datum_t(PROT_WRITE), scmp_datum_t(PROT_EXEC)})
            filter.allow(call, {SCMP_A2(SCMP_CMP_MASKED_EQ, wx, prot)});
        filter.refuse(EACCES, call, {SCMP_A2(SCMP_CMP_MASKED_EQ, wx, wx)});
    }

    // Opening for reading only (Landlock says where).
    constexpr scmp_datum_t writeFlags = O_ACCMODE | O_CREAT | O_TRUNC | (O_TMPFILE & ~O_DIRECTORY);
    filter.allow("openat", {SCMP_A2(SCMP_CMP_MASKED_EQ, writeFlags, 0)});
    filter.allow("open", {SCMP_A1(SCMP_CMP_MASKED_EQ, writeFlags, 0)});
    for (const scmp_datum_t mode : {scmp_datum_t(O_WRONLY), scmp_datum_t(O_RDWR)}) {
        filter.refuse(EACCES, "openat", {SCMP_A2(SCMP_CMP_MASKED_EQ, O_ACCMODE, mode)});
        filter.refuse(EACCES, "open", {SCMP_A1(SCMP_CMP_MASKED_EQ, O_ACCMODE, mode)});
    }
    filter.refuse(ENOSYS, "openat2");

    // GStreamer's wake-ups are socket pairs, which connect nowhere; no other socket.
    filter.allow("socketpair", {SCMP_A0(SCMP_CMP_EQ, AF_UNIX)});
    filter.refuse(EACCES, "socket");

    // Signals to itself only.
    const scmp_datum_t self = static_cast<scmp_datum_t>(getpid());
    for (const char* call : {"kill", "tgkill"}) {
        filter.allow(call, {SCMP_A0(SCMP_CMP_EQ, self)});
        filter.refuse(EPERM, call, {SCMP_A0(SCMP_CMP_NE, self)});
    }

    // Naming its threads and asking about itself.
    for (const int option : {PR_SET_NAME, PR_GET_NAME, PR_GET_DUMPABLE, PR_GET_NO_NEW_PRIVS,
                             PR_GET_SECCOMP, PR_GET_PDEATHSIG, 0x53564d41 /* PR_SET_VMA */})
        filter.allow("prctl", {SCMP_A0(SCMP_CMP_EQ, static_cast<scmp_datum_t>(option))});
    filter.refuse(EINVAL, "prctl", {SCMP_A0(SCMP_CMP_EQ, PR_CAPBSET_READ)});

    // Reading its limits, never raising them.
    filter.allow("prlimit64", {SCMP_A2(SCMP_CMP_EQ, 0)});
    filter.refuse(EPERM, "prlimit64", {SCMP_A2(SCMP_CMP_NE, 0)});

    // How much a descriptor holds and how it blocks; whether it is a
    // terminal is answered "no".
    for (const unsigned long request : {FIONREAD, FIONBIO, FIOCLEX, FIONCLEX})
        filter.allow("ioctl", {SCMP_A1(SCMP_CMP_EQ, request)});
    for (const unsigned long request : {TCGETS, TIOCGWINSZ})
        filter.refuse(ENOTTY, "ioctl", {SCMP_A1(SCMP_CMP_EQ, request)});

    // Running programs answers an error (a sanitizer's report would try).
    filter.refuse(EACCES, "execve");
    filter.refuse(EACCES, "execveat");

    if (!filter.complete()) out.problems.push_back("seccomp: some rules could not be made");
    const int loaded = filter.load();
    if (loaded != 0) out.problems.push_back(std::string("seccomp: ") + std::strerror(-loaded));
    return loaded == 0;
}

} // namespace

Outcome lockDown(const std::vector<std::string>& readable) {
    Outcome out;
    out.noNewPrivileges = prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0;
    if (!out.noNewPrivileges)
        out.problems.push_back("no_new_privs: " + std::string(std::strerror(errno)));
    out.landlock = applyLandlock(readable, out);
    out.seccomp = applySeccomp(out);
    return out;
}

void report(const Outcome& outcome) {
    for (const std::string& problem : outcome.problems)
        std::fprintf(stderr, "lunohrai-media-decoder: sandbox: %s\n", problem.c_str());
}

} // namespace decoderlock
