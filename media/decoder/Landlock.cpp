// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/decoder/Landlock.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace landlock {

namespace {

// Rule type handed to landlock_add_rule for a PathBeneathAttr: the rule covers the opened location
// and everything beneath it.
constexpr int rulePathBeneath = 1;
// With a null attribute and size 0, this flag makes landlock_create_ruleset return the highest ABI
// the kernel offers instead of a ruleset.
constexpr unsigned createRulesetVersion = 1u << 0;

// Fields in the kernel's order: the size passed with it tells the kernel how many leading fields
// to read, so an older kernel is given only the prefix it knows.
struct RulesetAttr {
    std::uint64_t handledFs = 0;
    std::uint64_t handledNet = 0;
    std::uint64_t scoped = 0;
};
// Packed to match the kernel's 12-byte layout, with no padding after the 32-bit descriptor.
struct [[gnu::packed]] PathBeneathAttr {
    std::uint64_t allowed;
    std::int32_t parentFd;
};

} // namespace

int abi() {
    const long version = syscall(SYS_landlock_create_ruleset, nullptr, 0, createRulesetVersion);
    // A kernel without Landlock answers a negative value, reported as 0.
    return version > 0 ? static_cast<int>(version) : 0;
}

std::uint64_t allFsRights(int abi) {
    // fsMakeSym is bit 12, so (1 << 13) - 1 = 0x1FFF: bits 0 to 12, every right of ABI 1.
    std::uint64_t rights = (fsMakeSym << 1) - 1;
    if (abi >= 2) rights |= fsRefer;
    if (abi >= 3) rights |= fsTruncate;
    if (abi >= 5) rights |= fsIoctlDev;
    return rights;
}

int makeRuleset(Handled handled, int abi, const Allowed& allowed,
                std::vector<std::string>& problems) {
    RulesetAttr attr;
    // Rights this ABI does not know would make the kernel refuse the ruleset, so they are masked
    // off.
    attr.handledFs = handled.fs & allFsRights(abi);
    // The size grows with the ABI: 8 bytes for ABI 1 to 3, 16 (up to scoped) for ABI 4 and 5, and
    // 24 from ABI 6.
    std::size_t size = sizeof attr.handledFs;
    if (abi >= 4) {
        attr.handledNet = handled.net & (netBindTcp | netConnectTcp);
        size = offsetof(RulesetAttr, scoped);
    }
    if (abi >= 6) {
        attr.scoped = handled.scoped & (scopeAbstractUnixSocket | scopeSignal);
        size = sizeof attr;
    }
    const int ruleset = static_cast<int>(syscall(SYS_landlock_create_ruleset, &attr, size, 0));
    if (ruleset < 0) {
        problems.push_back(std::string("Landlock ruleset: ") + std::strerror(errno));
        return -1;
    }
    for (const auto& [path, rights] : allowed) {
        // O_PATH only names the location for the rule; nothing is read through it.
        const int fd = open(path.c_str(), O_PATH | O_CLOEXEC);
        if (fd < 0) continue; // what does not exist needs no rule
        struct stat info {};
        // The result is unchecked: on failure st_mode stays 0 and the path is treated as a file.
        fstat(fd, &info);
        // A file takes only the rights that apply to files.
        const std::uint64_t fileRights =
            fsExecute | fsWriteFile | fsReadFile | fsTruncate | fsIoctlDev;
        // The kernel accepts only file rights on a non-directory: fsReadFile | fsReadDir on
        // /dev/null becomes fsReadFile.
        PathBeneathAttr rule{S_ISDIR(info.st_mode) ? rights : rights & fileRights, fd};
        rule.allowed &= attr.handledFs;
        // A rule left with no handled right is skipped, and a failed rule is only reported: the
        // ruleset is still returned without it.
        if (rule.allowed && syscall(SYS_landlock_add_rule, ruleset, rulePathBeneath, &rule, 0) != 0)
            problems.push_back("Landlock rule for " + path + ": " + std::strerror(errno));
        close(fd);
    }
    // The caller owns this descriptor and must close it.
    return ruleset;
}

bool restrictSelf(int ruleset) {
    // The kernel allows this only after no_new_privs is set (or with CAP_SYS_ADMIN), which
    // lockDown does first.
    return syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
}

} // namespace landlock
