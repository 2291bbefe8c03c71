// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The monitor of a PulseAudio null sink named "bench", read by parec in
// 10 ms pieces on a thread of its own, so that the time of the first loud
// sample (|s| > 1000) is taken when it arrives, whatever the caller's
// thread is doing. Shared by the benchmarks that listen for sound.

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

class SinkMonitor {
public:
    using Clock = std::chrono::steady_clock;

    SinkMonitor() {
        int ends[2];
        if (pipe(ends) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(ends[1], STDOUT_FILENO);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, STDERR_FILENO);
            execlp("parec", "parec", "-d", "bench.monitor", "--raw", "--format=s16le",
                   "--channels=1", "--rate=44100", "--latency-msec=10", nullptr);
            _exit(127);
        }
        close(ends[1]);
        fd_ = ends[0];
        thread_ = std::thread([this] { listen(); });
        // parec delivers nothing until its stream runs (a second or two);
        // then it settles.
        const auto deadline = Clock::now() + std::chrono::seconds(15);
        while (!running_ && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    ~SinkMonitor() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) close(fd_);
    }
    SinkMonitor(const SinkMonitor&) = delete;
    SinkMonitor& operator=(const SinkMonitor&) = delete;

    bool running() const { return running_; }
    // Takes the next loud sample from now on as the sound.
    void arm() {
        heard_ = false;
        armedAt_ = Clock::now();
        armed_ = true;
    }
    void disarm() { armed_ = false; }
    bool heard() const { return heard_; }
    Clock::time_point heardAt() const { return heardAt_; }
    Clock::time_point lastLoud() const { return lastLoud_; }

private:
    void listen() {
        std::vector<short> chunk(441);
        for (;;) {
            const ssize_t got = read(fd_, chunk.data(), chunk.size() * sizeof(short));
            if (got <= 0) return;
            running_ = true;
            const auto now = Clock::now();
            bool loud = false;
            for (ssize_t i = 0; i < got / 2; ++i)
                loud |= std::abs(chunk[static_cast<std::size_t>(i)]) > 1000;
            if (!loud) continue;
            lastLoud_ = now;
            if (armed_ && !heard_ && now > armedAt_.load()) {
                heardAt_ = now;
                heard_ = true;
            }
        }
    }
    pid_t pid_ = -1;
    int fd_ = -1;
    std::thread thread_;
    std::atomic<bool> running_{false}, armed_{false}, heard_{false};
    std::atomic<Clock::time_point> armedAt_{}, heardAt_{}, lastLoud_{};
};
