// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/host/Decoders.h"

#include "media/host/DecoderSetup.h"
#include "media/host/Sinks.h"

#include <cstdint>
#include <cstring>
#include <gst/gst.h>
#include <initializer_list>
#include <iterator>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

void loadCommonPlugins() {
    // The outputs' elements: the first open then finds them in memory.
    // Sinks are only made, never started.
    for (const char* name :
         {"appsrc", "audioconvert", "audioresample", "videoconvert", "pulsesink", "fakesink"})
        loadPluginOf(name);
}

namespace {

// A tenth of a second of silence as a WAV file in memory: 16-bit stereo at
// 44.1 kHz.
std::vector<unsigned char> silentWav() {
    constexpr std::uint32_t rate = 44100, channels = 2, bytesPerFrame = 2 * channels;
    constexpr std::uint32_t dataBytes = rate / 10 * bytesPerFrame;
    std::vector<unsigned char> wav(44 + dataBytes, 0);
    auto put = [&wav](std::size_t at, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            wav[at + i] = static_cast<unsigned char>(value >> (8 * i));
    };
    std::memcpy(&wav[0], "RIFF", 4);
    put(4, 36 + dataBytes, 4);
    std::memcpy(&wav[8], "WAVEfmt ", 8);
    put(16, 16, 4);
    put(20, 1, 2); // PCM
    put(22, channels, 2);
    put(24, rate, 4);
    put(28, rate * bytesPerFrame, 4);
    put(32, bytesPerFrame, 2);
    put(34, 16, 2);
    std::memcpy(&wav[36], "data", 4);
    put(40, dataBytes, 4);
    return wav;
}

// Prerolls a pipeline like an open's on silence kept in memory (no file is
// written) and drops it. A process's first pipeline costs some 20 ms more
// than the next (types registered, typefinders and the sound server's first
// stream set up), which the first open would otherwise add to its click.
void warmUpPlayback() {
    const int fd = memfd_create("lunohrai-warm-up", MFD_CLOEXEC);
    if (fd < 0) return;
    const std::vector<unsigned char> wav = silentWav();
    GstElement* playbin = nullptr;
    if (write(fd, wav.data(), wav.size()) == static_cast<ssize_t>(wav.size()))
        playbin = gst_element_factory_make("playbin", nullptr);
    if (playbin) {
        gst_object_ref_sink(playbin);
        const std::string uri = "file:///proc/self/fd/" + std::to_string(fd);
        GstElement* sound = makeAudioSink(std::string());
        g_object_set(playbin, "uri", uri.c_str(), "audio-sink", sound ? sound : makeSilentSink(),
                     "video-sink", gst_element_factory_make("fakesink", nullptr), nullptr);
        gst_element_set_state(playbin, GST_STATE_PAUSED);
        gst_element_get_state(playbin, nullptr, nullptr, 2 * GST_SECOND);
        gst_element_set_state(playbin, GST_STATE_NULL);
        gst_object_unref(playbin);
    }
    close(fd);
}

} // namespace

void warmUpOutputs() {
    warmUpPlayback();
    workingDisplaySink();
}
