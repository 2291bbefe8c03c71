// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Landlock's rights and rulesets, written out here for every ABI (a system's
// headers know only the ABI of the kernel it was built with).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace landlock {

enum : std::uint64_t {
    fsExecute = 1ull << 0,
    fsWriteFile = 1ull << 1,
    fsReadFile = 1ull << 2,
    fsReadDir = 1ull << 3,
    fsRemoveDir = 1ull << 4,
    fsRemoveFile = 1ull << 5,
    fsMakeChar = 1ull << 6,
    fsMakeDir = 1ull << 7,
    fsMakeReg = 1ull << 8,
    fsMakeSock = 1ull << 9,
    fsMakeFifo = 1ull << 10,
    fsMakeBlock = 1ull << 11,
    fsMakeSym = 1ull << 12,
    fsRefer = 1ull << 13,    // ABI 2
    fsTruncate = 1ull << 14, // ABI 3
    fsIoctlDev = 1ull << 15, // ABI 5
};
enum : std::uint64_t { netBindTcp = 1ull << 0, netConnectTcp = 1ull << 1 }; // ABI 4
enum : std::uint64_t {
    scopeAbstractUnixSocket = 1ull << 0, // ABI 6
    scopeSignal = 1ull << 1,             // ABI 6
};

// What a ruleset forbids (except where a rule allows it).
struct Handled {
    std::uint64_t fs = 0;
    std::uint64_t net = 0;
    std::uint64_t scoped = 0;
};

// The kernel's Landlock ABI version, 0 when it has none.
int abi();

// Every file-system right the given ABI knows.
std::uint64_t allFsRights(int abi);

using Allowed = std::vector<std::pair<std::string, std::uint64_t>>;

// Makes a ruleset of what `abi` knows of `handled`, with a rule for each
// allowed path (a path that does not exist needs none). Returns its
// descriptor, or -1; what went wrong goes to `problems`.
int makeRuleset(Handled handled, int abi, const Allowed& allowed,
                std::vector<std::string>& problems);

// Applies the ruleset to the calling thread (and the threads it starts later).
bool restrictSelf(int ruleset);

} // namespace landlock
