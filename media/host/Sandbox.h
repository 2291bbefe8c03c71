// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The media host locks itself down, in two steps, so that a file made to
// exploit a decoder gets nothing but its own bytes:
//
// 1. lockDownSpare(), once its warm-up is done (plugins loaded, display sink
//    found, sound server reached, sound font read): no new privileges, and
//    for good: no writing, creating, renaming, truncating or removing on any
//    file system but the device nodes it plays into, no running programs, no
//    TCP (Landlock, as far as the kernel has it); no sockets but Unix ones,
//    no ptrace, process_vm_*, mount, keyctl, bpf, perf_event_open, module
//    loading and the like (seccomp).
// 2. lockDownForFile(), when it is given its file, before it opens it:
//    reading only the system's folders (/usr, /etc, /lib*, /proc, /sys,
//    /dev), the display's and sound server's cookies, and that one file.
//
// Each step applies what the kernel offers and goes on; what it could not
// apply is said in the host's log, never silently, and never stops playing.

#include <string>
#include <vector>

namespace sandbox {

// What a step applied, for the log and the tests.
struct Outcome {
    bool noNewPrivileges = false;
    bool seccomp = false;
    int landlockAbi = 0;        // 0: the kernel has no Landlock
    bool landlockFiles = false; // the step's file-system rules hold
    bool landlockTcp = false;   // TCP bind and connect forbidden
    std::vector<std::string> problems;
};

// The files a host given `file` may read besides the system's folders: the
// file, and the cookies of the display and the sound server that it may
// still have to read when it connects.
std::vector<std::string> readableFiles(const std::string& file);

// Step 1. Applied once per process; a second call does nothing.
Outcome lockDownSpare();
// Step 2 (applies step 1 first when it has not been). Once per process.
Outcome lockDownForFile(const std::string& file);

// Whether the media host locks itself down: always, but in a build for the
// sanitizers, whose runtime cannot live in the sandbox.
#ifdef LUNOHRAI_HOST_UNSANDBOXED
inline constexpr bool HostLocksDown = false;
#else
inline constexpr bool HostLocksDown = true;
#endif

// The kernel's Landlock ABI version, 0 when it has none.
int landlockAbi();

// Writes what a step could not apply to stderr (the host's log).
void report(const Outcome& outcome, const char* step);

} // namespace sandbox
