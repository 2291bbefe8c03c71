// SPDX-License-Identifier: GPL-3.0-or-later
// lunohrai-media-decoder: decodes one file for the media host, the only
// process of the program that parses a file's bytes. Started by the host
// with its channel on stdin; locks itself down before anything else runs
// (see Lockdown.h), then waits for its file, which comes as a descriptor.
// Ends when the channel closes, and with the host.

#include "media/decoder/Decoder.h"
#include "media/decoder/Lockdown.h"
#include "media/decoder/Preload.h"
#include "media/host/DecoderSetup.h"
#include "media/host/Environment.h"
#include "media/host/ProcessSetup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gst/gst.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Only what GStreamer needs to find its plugins and their registry
// (decoderVariables()); every address and credential of the session goes. The registry is the
// host's, already built: the decoder neither scans plugins nor writes it.
std::vector<std::string> keepOnlyGstreamerEnvironment() {
    std::vector<std::pair<std::string, std::string>> kept;
    for (const char* name : decoderVariables())
        if (const char* value = std::getenv(name)) kept.emplace_back(name, value);
    // The strings the process was started with stay in its memory (and in
    // /proc/<pid>/environ) after clearenv(): they are wiped where they lie.
    for (char** entry = environ; entry && *entry; ++entry)
        std::memset(*entry, 0, std::strlen(*entry));
    clearenv();
    std::vector<std::string> readable;
    for (const auto& [name, value] : kept) {
        setenv(name.c_str(), value.c_str(), 1);
        if (name.rfind("GST_REGISTRY", 0) == 0 || name.rfind("GST_PLUGIN", 0) == 0) {
            // Plugin folders are lists; each may be read.
            std::size_t from = 0;
            for (std::size_t to; (to = value.find(':', from)) != std::string::npos; from = to + 1)
                readable.push_back(value.substr(from, to - from));
            readable.push_back(value.substr(from));
        }
    }
    setenv("GST_REGISTRY_UPDATE", "no", 1);
    setenv("GST_REGISTRY_FORK", "no", 1);
    // Orc's compiler wants memory both writable and executable; its
    // fallback code needs none.
    setenv("ORC_CODE", "backup", 1);
    return readable;
}

} // namespace

int main(int argc, char** argv) {
    if (isatty(STDIN_FILENO)) {
        std::fprintf(stderr, "%s: the media decoder of lunohrai, started by its host only\n",
                     argv[0]);
        return 1;
    }
    // Ends with its host, keeps only its channel (moved off stdin) and
    // stderr, the log the host keeps; a session of its own, so no terminal.
    const pid_t host = argc > 1 ? static_cast<pid_t>(std::atol(argv[1])) : getppid();
    const int channel = takeProtocolChannel(host);
    setsid();

    std::vector<std::string> readable = keepOnlyGstreamerEnvironment();
    if (const char* soundfont = midiSoundfont()) readable.emplace_back(soundfont);
    decoderlock::report(decoderlock::lockDown(readable));

    g_set_prgname("lunohrai-media-decoder");
    gst_init(nullptr, nullptr);
    preferLightDecoders();
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    Decoder decoder(channel, loop);
    // Until its file comes, it loads what decoding will want.
    g_idle_add_full(
        G_PRIORITY_LOW,
        [](gpointer self) -> gboolean {
            return !static_cast<Decoder*>(self)->opened() && preloadNextPlugin();
        },
        &decoder, nullptr);
    g_main_loop_run(loop);
    // Without tearing the pipeline down: with a broken stream that can hang.
    _exit(0);
}
