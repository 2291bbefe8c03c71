// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/host/Environment.h"

#include <cstdlib>

// An unset variable and one set to an empty value both give an empty string, so callers cannot
// tell them apart.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::vector<std::string> soundServerCookies() {
    // A non-empty PULSE_COOKIE is the only path returned; an empty one counts as unset and the
    // folders below are tried instead.
    if (std::string cookie = environment("PULSE_COOKIE"); !cookie.empty()) return {cookie};
    std::vector<std::string> cookies;
    const std::string home = environment("HOME");
    std::string config = environment("XDG_CONFIG_HOME");
    // The configuration folder's cookie comes first: with HOME=/home/u and no XDG_CONFIG_HOME, the
    // list is /home/u/.config/pulse/cookie then /home/u/.pulse-cookie, and with neither variable
    // set it is empty.
    if (config.empty() && !home.empty()) config = home + "/.config";
    if (!config.empty()) cookies.push_back(config + "/pulse/cookie");
    if (!home.empty()) cookies.push_back(home + "/.pulse-cookie");
    return cookies;
}

const std::vector<const char*>& decoderVariables() {
    // Built once, on the first call; the returned reference stays valid for the rest of the
    // program.
    static const std::vector<const char*> names{"GST_REGISTRY",
                                                "GST_REGISTRY_1_0",
                                                "GST_PLUGIN_SYSTEM_PATH",
                                                "GST_PLUGIN_SYSTEM_PATH_1_0",
                                                "GST_PLUGIN_PATH",
                                                "GST_PLUGIN_PATH_1_0",
                                                "GST_DEBUG",
                                                "ASAN_OPTIONS",
                                                "UBSAN_OPTIONS",
                                                "LSAN_OPTIONS"};
    return names;
}
