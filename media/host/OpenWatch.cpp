// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/host/OpenWatch.h"

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/vfs.h>

namespace {

// File systems whose reads may wait on a network or on a user-space server.
bool remoteFileSystem(unsigned long type) {
    switch (type) {
    case 0x6969:     // NFS
    case 0x517B:     // SMB
    case 0xFE534D42: // SMB2
    case 0xFF534D42: // CIFS
    case 0x65735546: // FUSE (sshfs, gvfs, ...)
    case 0x73757245: // Coda
    case 0x5346414F: // AFS
    case 0x6B414653: // kAFS
    case 0x00C36400: // Ceph
    case 0x01021997: // 9p
    case 0x564C:     // NCP
    case 0x01161970: // GFS2
    case 0x0BD00BD0: // Lustre
        return true;
    default:
        return false;
    }
}

// Reads a small /proc file whole.
bool readSmall(const std::string& path, char* buffer, std::size_t size) {
    FILE* file = std::fopen(path.c_str(), "re");
    if (!file) return false;
    const std::size_t got = std::fread(buffer, 1, size - 1, file);
    std::fclose(file);
    buffer[got] = '\0';
    return got > 0;
}

// Empty reads in one tick that tell a spinning parser from a busy one: a
// demuxer that asks for nothing in a loop does so tens of thousands of times
// a second.
constexpr std::uint64_t spinningReads = 100;

} // namespace

bool OpenWatch::appliesTo(const std::string& path, std::int64_t& size) {
    struct stat info {};
    struct statfs fs {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if (statfs(path.c_str(), &fs) != 0 || remoteFileSystem(static_cast<unsigned long>(fs.f_type)))
        return false;
    size = info.st_size;
    return true;
}

void OpenWatch::start(std::int64_t fileSize, int decoder) {
    active_ = true;
    decoder_ = decoder;
    events_ = 0;
    bytes_ = 0;
    emptyReads_ = 0;
    seenEmptyReads_ = 0;
    settled_ = false;
    seenEvents_ = 0;
    // Headers, an index at the end and typefinding's look at the head read
    // some parts twice; several times the file means reading in circles.
    byteBudget_ = 4 * static_cast<std::uint64_t>(fileSize) + (1u << 20);
    idle_ = busy_ = {};
    lastTick_ = Clock::now();
    lastThreads_ = threads();
    if (!lastThreads_.measured) active_ = false;
}

void OpenWatch::bytesRead(std::uint64_t bytes) {
    // Empty reads are no progress: some demuxers ask for nothing, over and over.
    if (bytes == 0)
        emptyReads(1);
    else if (bytes_.fetch_add(bytes, std::memory_order_relaxed) < byteBudget_)
        progress();
}

bool OpenWatch::stalled() {
    if (!active_ || settled_.load(std::memory_order_relaxed)) return false;
    const auto now = Clock::now();
    const auto interval = now - lastTick_;
    const Threads current = threads();
    if (!current.measured) {
        active_ = false;
        return false;
    }
    const std::int64_t cpu = current.cpuNs - lastThreads_.cpuNs;
    const std::int64_t waitCpu = current.waitCpuNs - lastThreads_.waitCpuNs;
    lastTick_ = now;
    lastThreads_ = current;
    const std::uint64_t events = events_.load(std::memory_order_relaxed);
    const std::uint64_t emptyReads = emptyReads_.load(std::memory_order_relaxed);
    const bool spinning = emptyReads - seenEmptyReads_ >= spinningReads;
    seenEmptyReads_ = emptyReads;
    if (events != seenEvents_) {
        seenEvents_ = events;
        idle_ = busy_ = {};
        return false;
    }
    const std::int64_t quarter =
        std::chrono::duration_cast<std::chrono::nanoseconds>(interval).count() / 4;
    // A parser spinning on empty reads is stuck, however much of the CPU it
    // takes or waits for.
    if (spinning)
        idle_ += interval;
    else if (cpu > quarter)
        busy_ += interval;
    else if (current.waitingForDisk || waitCpu > quarter)
        return false; // held up, not stuck
    else
        idle_ += interval;
    return idle_ >= idleLimit || idle_ + busy_ >= busyLimit;
}

OpenWatch::Threads OpenWatch::threads() const {
    Threads total;
    const std::string folder = "/proc/" + std::to_string(decoder_) + "/task";
    DIR* tasks = opendir(folder.c_str());
    if (!tasks) return total;
    while (const dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        const std::string task = folder + '/' + entry->d_name;
        char text[512];
        long long onCpu = 0, waiting = 0;
        if (readSmall(task + "/schedstat", text, sizeof text) &&
            std::sscanf(text, "%lld %lld", &onCpu, &waiting) == 2) {
            total.cpuNs += onCpu;
            total.waitCpuNs += waiting;
            total.measured = true;
        }
        // The state follows the command name in parentheses, which may
        // itself hold spaces or parentheses: look after the last ')'.
        if (readSmall(task + "/stat", text, sizeof text))
            if (const char* end = std::strrchr(text, ')'); end && end[1] == ' ' && end[2] == 'D')
                total.waitingForDisk = true;
    }
    closedir(tasks);
    return total;
}
