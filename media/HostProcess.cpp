// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/HostProcess.h"

#include "media/HostLocator.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

// The program's environment, handed unchanged to each host by posix_spawn.
extern char** environ;

namespace {

using namespace std::chrono_literals;

// Every host this process started and has not reaped yet, and the lock that
// guards it (ended hosts are reaped on threads of their own). Never
// destroyed: they are still needed by the exit handler that ends the hosts.
std::set<pid_t>& liveHosts() {
    static auto* hosts = new std::set<pid_t>;
    return *hosts;
}
std::mutex& hostsLock() {
    static auto* lock = new std::mutex;
    return *lock;
}

// A killed process is normally gone within a millisecond; one stuck in the
// kernel is left for a later attempt rather than holding up the program.
void reap(pid_t pid, std::chrono::milliseconds patience) {
    // Polls with WNOHANG every 200 microseconds instead of blocking; ECHILD means the pid is no
    // longer this process's child, and the pid leaves the set in that case as well.
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        const pid_t done = waitpid(pid, nullptr, WNOHANG);
        if (done == pid || (done < 0 && errno == ECHILD)) {
            liveHosts().erase(pid);
            return;
        }
        // Past the deadline the pid stays in the set, so a later reapLeftovers() or endAll() tries
        // it again.
        if (std::chrono::steady_clock::now() >= deadline) return;
        std::this_thread::sleep_for(200us);
    }
}

// Waits for a killed host to end, off the caller's thread, and reaps it. The
// pid leaves the set only once reaped, under the lock: a pid in the set is
// never a stranger's, so ending all hosts can never kill another process.
void reapInBackground(pid_t pid) {
    std::thread([pid] {
        siginfo_t info{};
        // WNOWAIT waits for the exit without reaping it, so the pid cannot be reused until the
        // waitpid below, which runs under the lock; EINTR restarts the wait.
        while (waitid(P_PID, pid, &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
        }
        const std::lock_guard guard(hostsLock());
        const pid_t done = waitpid(pid, nullptr, WNOHANG);
        if (done == pid || (done < 0 && errno == ECHILD)) liveHosts().erase(pid);
    }).detach();
}

// Called with the hosts lock held; it walks a copy, because erasing from the set being walked
// would invalidate the iterator.
void reapLeftovers() {
    const std::set<pid_t> hosts = liveHosts();
    for (pid_t pid : hosts) {
        const pid_t done = waitpid(pid, nullptr, WNOHANG);
        if (done == pid || (done < 0 && errno == ECHILD)) liveHosts().erase(pid);
    }
}

// X11 is chosen when DISPLAY is non-empty, even if WAYLAND_DISPLAY is set too; an unset variable
// and an empty one count alike.
hostproto::PictureOwner ownerFromEnvironment() {
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    hostproto::PictureOwner owner;
    owner.system = set("DISPLAY")           ? hostproto::DisplaySystem::X11
                   : set("WAYLAND_DISPLAY") ? hostproto::DisplaySystem::Wayland
                                            : hostproto::DisplaySystem::None;
    owner.appId = program_invocation_short_name;
    owner.pid = getpid();
    return owner;
}

// Guards givenOwner(); start() holds it only while turning the owner into argument words.
std::mutex& ownerLock() {
    static auto* lock = new std::mutex;
    return *lock;
}
// What the program said; until it says, the environment at each start.
std::optional<hostproto::PictureOwner>& givenOwner() {
    static auto* owner = new std::optional<hostproto::PictureOwner>;
    return *owner;
}

// Rounds up, so 0.2 ms left gives 1 rather than 0, and a past deadline gives 0, on which poll
// returns at once.
int remainingMs(HostProcess::Clock::time_point deadline) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - HostProcess::Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

} // namespace

std::unique_ptr<HostProcess> HostProcess::start() {
    // Leftovers are reaped under the lock, and the lock is then released, so it is not held across
    // the spawn; it is taken again only to record the new pid.
    std::unique_lock guard(hostsLock());
    reapLeftovers();
    guard.unlock();
    const std::string executable = mediaHostExecutable();
    if (executable.empty()) return nullptr;
    int ends[2];
    // The host gets ends[1] as both standard input and output. SOCK_CLOEXEC keeps both ends out of
    // any process the program starts, and dup2 clears that flag only on the host's two copies.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return nullptr;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    // The host starts with no blocked signals and default handlers, whatever
    // the program set up for itself.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGCHLD, SIGPIPE, SIGUSR1, SIGUSR2})
        sigaddset(&defaults, sig);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // The host's arguments: its path, this process's pid, then the picture owner's words. An owner
    // set by the program wins; otherwise the environment is read again at each start.
    std::vector<std::string> words{executable, std::to_string(getpid())};
    {
        const std::lock_guard ownerGuard(ownerLock());
        for (std::string& word :
             hostproto::ownerArguments(givenOwner().value_or(ownerFromEnvironment())))
            words.push_back(std::move(word));
    }
    // argv points into words, which must stay alive and unchanged until posix_spawn returns.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, executable.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent's copy of the host's end is closed whether or not the spawn worked, so the host's
    // exit reads as end of file on ends[0].
    close(ends[1]);
    if (spawned != 0) {
        close(ends[0]);
        return nullptr;
    }
    // Only a spawned pid is recorded, so endAll() and the reapers never see a failed start.
    guard.lock();
    liveHosts().insert(pid);
    guard.unlock();
    // Non-blocking, so read and send give EAGAIN instead of hanging, and every wait goes through
    // poll with a deadline.
    fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
    return std::unique_ptr<HostProcess>(new HostProcess(pid, ends[0]));
}

void HostProcess::endAll() {
    const std::lock_guard guard(hostsLock());
    // Every host is killed before any is reaped, so they all end together; then each gets at most
    // 500 ms, with the lock held throughout, which keeps the background reapers out meanwhile.
    for (pid_t pid : liveHosts())
        kill(pid, SIGKILL);
    // A copy is walked, because reap() erases from the set.
    const std::set<pid_t> hosts = liveHosts();
    for (pid_t pid : hosts)
        reap(pid, 500ms);
}

// lastHeard_ starts at the spawn, so a host that never speaks ages from its start.
HostProcess::HostProcess(pid_t pid, int fd) : pid_(pid), fd_(fd), lastHeard_(Clock::now()) {}

HostProcess::~HostProcess() {
    // Ending a host is always a kill: a host asked to quit might be stuck in
    // a broken pipeline, and its sound must stop now. The caller does not
    // wait for its end (a process with many threads takes a while to go).
    kill(pid_, SIGKILL);
    // Kill comes first, so the host cannot act on its socket closing; the pid is passed by value,
    // because the reaper thread outlives this object.
    close(fd_);
    reapInBackground(pid_);
}

bool HostProcess::sendLine(const std::string& line, Clock::time_point deadline) {
    // The newline is added here, so callers pass the line without one; a partial send goes on from
    // where the last one stopped.
    const std::string data = line + '\n';
    std::size_t done = 0;
    while (done < data.size()) {
        // MSG_NOSIGNAL turns a closed peer into EPIPE instead of a SIGPIPE to the program.
        const ssize_t put = send(fd_, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (put > 0) {
            done += static_cast<std::size_t>(put);
            continue;
        }
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && errno == EAGAIN) {
            pollfd p{fd_, POLLOUT, 0};
            // A full socket waits for room until the deadline; running out leaves gone_ unset, so
            // the caller sees TimedOut, though part of the line may already be sent.
            if (poll(&p, 1, remainingMs(deadline)) <= 0) return false;
            continue;
        }
        // Any other error, or a send of 0 bytes, marks the host gone for good.
        gone_ = true;
        return false;
    }
    return true;
}

HostProcess::Outcome HostProcess::readOnce(Clock::time_point deadline) {
    // Once gone, every later read reports Died without touching the socket.
    if (gone_) return Outcome::Died;
    for (;;) {
        char chunk[4096];
        const ssize_t got = read(fd_, chunk, sizeof chunk);
        if (got > 0) {
            lastHeard_ = Clock::now();
            buffer_.append(chunk, static_cast<std::size_t>(got));
            // One read may carry several lines or part of one; takeLines() sorts the whole ones,
            // and the rest waits in buffer_.
            takeLines();
            // A line that outgrows the buffer counts as the host being gone.
            if (buffer_.overflowed()) gone_ = true;
            return gone_ ? Outcome::Died : Outcome::Reply;
        }
        // 0 is end of file: the host closed its end or died.
        if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
            gone_ = true;
            return Outcome::Died;
        }
        if (errno == EINTR) continue;
        const int ready = waitReadable(deadline);
        if (ready == 0) return Outcome::TimedOut;
        // A poll error other than EINTR ends the wait as timed out; after EINTR, or with data
        // ready, the loop reads again.
        if (ready < 0 && errno != EINTR) return Outcome::TimedOut;
    }
}

namespace {
// Empty until setWaitHook() is called; an empty hook turns slicing off in waitReadable().
std::function<bool()>& waitHook() {
    static auto* hook = new std::function<bool()>;
    return *hook;
}
} // namespace

void HostProcess::setPictureOwner(const hostproto::PictureOwner& owner) {
    const std::lock_guard guard(ownerLock());
    // Under the same lock start() reads it, so each start sees either the old owner or the new
    // one, whole.
    givenOwner() = owner;
}

void HostProcess::setWaitHook(std::function<bool()> hook) {
    waitHook() = std::move(hook);
}

int HostProcess::waitReadable(Clock::time_point deadline) {
    for (;;) {
        const int left = remainingMs(deadline);
        const bool hooked = static_cast<bool>(waitHook());
        // With a hook, poll waits at most 40 ms at a time: with 130 ms left the slices are 40, 40,
        // 40 and then 10, and the hook runs after each of the first three.
        const int slice = hooked ? std::min<int>(left, int(waitHookInterval.count())) : left;
        pollfd p{fd_, POLLIN, 0};
        const int ready = poll(&p, 1, slice);
        // Data, a poll error, or the final slice ends the loop; the hook is never called after the
        // last slice.
        if (ready != 0 || slice >= left) return ready;
        if (!waitHook()()) return 0;
    }
}

void HostProcess::takeLines() {
    while (auto line = buffer_.nextLine()) {
        auto words = hostproto::splitWords(*line);
        // "n <words>" becomes a notice without its "n", and "r <id> <status> …" is kept whole as a
        // reply; any other line, or one too short, is dropped.
        if (words.size() >= 2 && words[0] == "n")
            notices_.emplace_back(words.begin() + 1, words.end());
        else if (words.size() >= 3 && words[0] == "r")
            replies_.push_back(*line);
    }
}

bool HostProcess::readAvailable() {
    // With a deadline of now, poll does not wait, so this drains what has arrived and stops at
    // TimedOut or Died.
    while (readOnce(Clock::now()) == Outcome::Reply) {
    }
    return !gone_;
}

std::vector<HostProcess::Notice> HostProcess::takeNotices() {
    // Hands over the queue and leaves it empty.
    return std::exchange(notices_, {});
}

HostProcess::Outcome HostProcess::request(const std::string& request,
                                          std::chrono::milliseconds bound, Reply& reply) {
    const auto deadline = Clock::now() + bound;
    // Ids start at 1 and grow with each request on this host; a reply is matched to its request by
    // this number.
    const std::uint64_t id = nextId_++;
    // Replies left over from an earlier request that timed out are dropped, so a late answer is
    // never taken for this one.
    replies_.clear();
    if (!sendLine(std::to_string(id) + ' ' + request, deadline))
        return gone_ ? Outcome::Died : Outcome::TimedOut;
    for (;;) {
        for (const auto& line : replies_) {
            const auto words = hostproto::splitWords(line);
            // takeLines() keeps only replies with at least three words, so words[1] and words[2]
            // exist; replies with another id are skipped.
            if (hostproto::parseNumber(words[1]) != static_cast<std::int64_t>(id)) continue;
            reply = Reply{};
            reply.id = id;
            reply.ok = words[2] == "ok";
            if (reply.ok) {
                for (std::size_t i = 3; i < words.size(); ++i)
                    reply.values.emplace_back(words[i]);
            } else if (words.size() > 3) {
                // An "err" reply whose failure word is missing or unknown keeps BadRequest.
                reply.failure =
                    hostproto::failureFromWord(words[3]).value_or(hostproto::Failure::BadRequest);
            }
            replies_.clear();
            return Outcome::Reply;
        }
        // Replies already checked are dropped before reading more, so each line is looked at once.
        replies_.clear();
        if (const Outcome got = readOnce(deadline); got != Outcome::Reply) return got;
    }
}

HostProcess::Outcome HostProcess::waitNotice(const std::function<bool(const Notice&)>& wanted,
                                             std::chrono::milliseconds bound) {
    const auto deadline = Clock::now() + bound;
    for (;;) {
        // Each pass rescans the whole queue, notices from before the call included, so one that
        // has already arrived is found at once.
        for (const auto& notice : notices_)
            if (wanted(notice)) return Outcome::Reply;
        if (const Outcome got = readOnce(deadline); got != Outcome::Reply) return got;
    }
}
