// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The host's decoder: the process that parses the file, started by the
// host (the spare host starts it ahead, so a click needs no new process)
// with an environment of GStreamer's plugin settings only, a channel, and a
// pipe for its log, which the host copies into its own. The file goes to it
// as a descriptor the host opened.

#include <cstdint>
#include <sys/types.h>

class DecoderProcess {
public:
    DecoderProcess();
    ~DecoderProcess();
    DecoderProcess(const DecoderProcess&) = delete;
    DecoderProcess& operator=(const DecoderProcess&) = delete;

    // Starts the decoder found beside the host; false when it could not.
    bool start();
    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // The host's end of the channel (non-blocking), -1 before start().
    int channel() const { return channel_; }

    bool sendOpen(int file, bool video);
    bool sendSeek(std::int64_t startMs, std::int64_t stopMs);
    // Says in the host's log how the decoder ended, once it has.
    void reportEnd();

private:
    static int onLog(int fd, unsigned condition, void* self);

    pid_t pid_ = -1;
    int channel_ = -1;
    int log_ = -1;
    unsigned logSource_ = 0;
};
