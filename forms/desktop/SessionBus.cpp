// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/desktop/SessionBus.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr const char* addressVariable = "DBUS_SESSION_BUS_ADDRESS";
// An address of no transport: the bus libraries fail to connect to it at
// once, and never start a bus in its place.
constexpr const char* noBus = "disabled:";

// The user's bus in the runtime folder, or "" where there is none.
std::string userBusSocket() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return {};
    struct stat st {};
    const std::string path = std::string(runtime) + "/bus";
    if (::stat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::getuid())
        return {};
    return path;
}
} // namespace

std::string SessionBusAddress() {
    const char* address = std::getenv(addressVariable);
    if (address && *address) return std::string(address) != noBus ? address : std::string();
    const std::string socket = userBusSocket();
    return socket.empty() ? std::string() : "unix:path=" + socket;
}

bool SessionBusAvailable() {
    return !SessionBusAddress().empty();
}

void KeepFromStartingSessionBus() {
    if (!SessionBusAvailable()) ::setenv(addressVariable, noBus, 1);
}
