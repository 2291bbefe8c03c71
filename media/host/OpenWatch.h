// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tells an open that has stalled from one that is only slow.
//
// Some damaged files leave a demuxer waiting for data that never comes: the
// preroll never ends and nothing says so. The watch collects signs of
// progress (bytes read from the file, elements made, messages of the
// pipeline) and, on each tick, what the decoder's threads did meanwhile. Time
// without progress counts only while the host was idle: not while it used
// the CPU (loading a plugin, parsing), waited for one (a loaded machine) or
// waited for the disk. Once a decoded stream reaches an output, the file is
// known to be media and the watch stands down: what remains is the output's
// own start (a sound server that is slow to answer, a window to map).
// Where the threads' times cannot be read (no /proc/self/task/*/schedstat),
// idleness cannot be told from a loaded machine: the watch stands down and
// the layer's long bound alone applies.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

class OpenWatch {
public:
    using Clock = std::chrono::steady_clock;

    // Quiet time (the host idle, no progress) that makes an open stalled.
    static constexpr std::chrono::milliseconds idleLimit{500};
    // Quiet time that makes it stalled when the host was busy for part of it
    // (a parser that works on what it read, or spins without reading
    // anything new).
    static constexpr std::chrono::milliseconds busyLimit{2000};

    // Only local regular files are watched: a network mount or a device may
    // answer slowly without being stuck, and keeps the layer's long bound.
    static bool appliesTo(const std::string& path, std::int64_t& size);

    // Watches the open by the decoder `decoder`, whose threads do the work.
    void start(std::int64_t fileSize, int decoder);
    void stop() { active_ = false; }
    bool active() const { return active_; }

    // Any thread. Reading counts while it covers new ground: a parser reading
    // the same bytes over and over is not progressing, and one asking for
    // nothing, over and over, is spinning.
    void bytesRead(std::uint64_t bytes);
    void emptyReads(std::uint64_t count) {
        emptyReads_.fetch_add(count, std::memory_order_relaxed);
    }
    void progress() { events_.fetch_add(1, std::memory_order_relaxed); }
    void reachedOutput() { settled_.store(true, std::memory_order_relaxed); }

    // Called on the host's main loop every tick; true once the open stalled.
    bool stalled();

private:
    struct Threads {
        std::int64_t cpuNs = 0;      // time on a CPU, all threads
        std::int64_t waitCpuNs = 0;  // time waiting for a CPU, all threads
        bool waitingForDisk = false; // a thread in uninterruptible sleep
        bool measured = false;       // the times could be read at all
    };
    Threads threads() const;

    bool active_ = false;
    int decoder_ = 0;
    std::atomic<std::uint64_t> events_{0};
    std::atomic<std::uint64_t> bytes_{0};
    std::atomic<std::uint64_t> emptyReads_{0};
    std::uint64_t seenEmptyReads_ = 0;
    std::atomic<bool> settled_{false};
    std::uint64_t byteBudget_ = 0;
    std::uint64_t seenEvents_ = 0;
    Clock::time_point lastTick_;
    Threads lastThreads_;
    std::chrono::nanoseconds idle_{0}, busy_{0};
};
