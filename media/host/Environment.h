// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the media host and its decoder read of their environment, in one place.

#include <string>
#include <vector>

// The variable's value, empty when it is not set.
std::string environment(const char* name);

// Where the PulseAudio client library looks for the user's cookie: the one
// PULSE_COOKIE names, else the one in the configuration folder and the old
// one in the home folder.
std::vector<std::string> soundServerCookies();

// The variables the decoder is started with and keeps: where GStreamer finds
// its plugins and their registry, its debug log, and a sanitizer build's
// settings. No address and no credential.
const std::vector<const char*>& decoderVariables();
