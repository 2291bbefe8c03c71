// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the media host reads of its environment, in one place.

#include <string>
#include <vector>

// The variable's value, empty when it is not set.
std::string environment(const char* name);

// Where the PulseAudio client library looks for the user's cookie: the one
// PULSE_COOKIE names, else the one in the configuration folder and the old
// one in the home folder.
std::vector<std::string> soundServerCookies();
