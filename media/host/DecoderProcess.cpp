// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/host/DecoderProcess.h"

#include "media/host/Environment.h"
#include "media/protocol/DecodedFrames.h"

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <glib-unix.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Names the decoder beside the running binary: /opt/x/bin/host gives
// /opt/x/bin/lunohrai-media-decoder. readlink adds no terminator, so the length it returns bounds
// the string; a failure yields an empty path, which posix_spawn then fails on.
std::string decoderExecutable() {
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return {};
    std::string path(self, static_cast<std::size_t>(length));
    return path.erase(path.rfind('/') + 1) + "lunohrai-media-decoder";
}

} // namespace

DecoderProcess::DecoderProcess() = default;

// The log watch goes before its descriptor is closed; a still-running decoder is killed outright.
DecoderProcess::~DecoderProcess() {
    if (logSource_) g_source_remove(logSource_);
    if (pid_ > 0) kill(pid_, SIGKILL);
    for (int fd : {channel_, log_})
        if (fd >= 0) close(fd);
}

bool DecoderProcess::start() {
    int pair[2], log[2];
    // Every descriptor is close-on-exec, so none of the host's leak into the child; the dup2
    // actions give the child fresh copies without that flag, so only stdin (its channel end) and
    // stderr (its log) reach it.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;
    if (pipe2(log, O_CLOEXEC) != 0) {
        close(pair[0]);
        close(pair[1]);
        return false;
    }
    // Only what GStreamer needs to find its plugins and the registry the
    // host has made; no address or credential of the session.
    std::vector<std::string> variables;
    // Unset or empty variables are left out; envp points into these strings, so they must live
    // until the spawn.
    for (const char* name : decoderVariables())
        if (const std::string value = environment(name); !value.empty())
            variables.push_back(std::string(name) + '=' + value);
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string program = decoderExecutable();
    // The host's process id: the decoder ends at once if the host is gone.
    std::string host = std::to_string(getpid());
    char* argv[] = {program.data(), host.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pair[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, log[1], STDERR_FILENO);
    pid_t pid = -1;
    // posix_spawn returns the error number rather than setting errno, hence strerror(failed).
    const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The child's ends are closed in the parent in every case, so the host sees end-of-file and
    // hangup once the decoder exits.
    close(pair[1]);
    close(log[1]);
    if (failed != 0) {
        std::fprintf(stderr, "lunohrai-media-host: cannot start %s: %s\n", program.c_str(),
                     std::strerror(failed));
        close(pair[0]);
        close(log[0]);
        return false;
    }
    pid_ = pid;
    channel_ = pair[0];
    fcntl(channel_, F_SETFL, fcntl(channel_, F_GETFL) | O_NONBLOCK);
    log_ = log[0];
    logSource_ = g_unix_fd_add(log_, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                               reinterpret_cast<GUnixFDSourceFunc>(&DecoderProcess::onLog), this);
    return true;
}

int DecoderProcess::onLog(int fd, unsigned, void* self) {
    char text[4096];
    // Chunks are copied as read, so a line split across two reads still arrives whole and in
    // order.
    const ssize_t got = read(fd, text, sizeof text);
    if (got > 0) {
        // The decoder's lines, as they came, into the host's log.
        const ssize_t written = write(STDERR_FILENO, text, static_cast<std::size_t>(got));
        (void)written;
        return G_SOURCE_CONTINUE;
    }
    if (got < 0 && errno == EINTR) return G_SOURCE_CONTINUE;
    // End of file or an error ends the copy; clearing logSource_ stops the destructor removing a
    // source already gone.
    static_cast<DecoderProcess*>(self)->logSource_ = 0;
    return G_SOURCE_REMOVE;
}

bool DecoderProcess::sendOpen(int file, bool video) {
    const std::uint32_t withVideo = video ? 1 : 0;
    // The open message carries the file's descriptor along with the video flag as 1 or 0.
    return channel_ >= 0 &&
           frames::sendMessage(channel_, frames::encodeValue(frames::Type::Open, withVideo), file);
}

bool DecoderProcess::sendSeek(std::int64_t startMs, std::int64_t stopMs) {
    return channel_ >= 0 &&
           frames::sendMessage(
               channel_, frames::encodeValue(frames::Type::Seek, frames::SeekTo{startMs, stopMs}));
}

void DecoderProcess::reportEnd() {
    if (pid_ <= 0) return;
    int status = 0;
    // WNOHANG makes this return at once while the decoder runs; pid_ is cleared only once it is
    // reaped, so running() turns false then.
    if (waitpid(pid_, &status, WNOHANG) != pid_) return;
    pid_ = -1;
    if (WIFSIGNALED(status))
        std::fprintf(stderr, "lunohrai-media-host: the decoder ended by signal %d%s\n",
                     WTERMSIG(status),
                     WTERMSIG(status) == SIGSYS ? " (a call outside its policy)" : "");
}
