// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The media decoder's lock-down: applied in its main(), while it still has
// one thread and before GStreamer starts, so nothing runs outside it.
//
// After it the process may read the system's folders (/usr, /etc, /lib*,
// the plugin registry and the sound font named), its own /proc entries, and
// whatever descriptors it holds (its channel; later the file the player
// hands it). It may not create, write, rename or remove any file, run a
// program, open a socket (a socket pair only, which connects nowhere),
// connect anywhere, use io_uring, namespaces, ptrace, other processes'
// descriptors or memory, signal another process, or ask a device anything
// (ioctl) but how much a descriptor holds.
//
// Seccomp is an allow-list: a call not on it ends the process, except a few
// that libraries only probe, which answer with an error. Each part is applied
// as far as the kernel offers it; what is missing is said in the log.

#include <string>
#include <vector>

namespace decoderlock {

struct Outcome {
    bool noNewPrivileges = false;
    bool seccomp = false;
    int landlockAbi = 0;
    bool landlock = false;
    std::vector<std::string> problems;
};

// Files and folders besides the system's folders that stay readable.
Outcome lockDown(const std::vector<std::string>& readable);

// Writes what could not be applied to stderr (the decoder's log).
void report(const Outcome& outcome);

} // namespace decoderlock
