// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/host/Decoders.h"

#include "media/host/DecoderSetup.h"
#include "media/host/Output.h"
#include "media/host/Sinks.h"

#include <gst/gst.h>
#include <string>

void loadCommonPlugins() {
    // The outputs' elements: the first open then finds them in memory.
    // Sinks are only made, never started.
    for (const char* name :
         {"appsrc", "audioconvert", "audioresample", "videoconvert", "pulsesink", "fakesink"})
        loadPluginOf(name);
}

namespace {

// Prerolls outputs like an open's on a tenth of a second of silence (never
// heard: they are not started) and drops them. A process's first pipeline
// costs some 20 ms more than the next (types registered, converters and the
// sound server's first stream set up), which the first open would otherwise
// add to its click.
void warmUpPlayback() {
    GstElement* sound = makeAudioSink();
    Output output(sound ? sound : makeSilentSink(), nullptr);
    if (!output.hasAudio()) return;
    constexpr frames::AudioFormat format{44100, 2};
    output.setAudioFormat(format);
    output.pushAudio(
        std::string(format.rate / 10 * format.channels * frames::bytesPerSample, '\0'));
    output.endOfStream();
    gst_element_set_state(output.pipeline(), GST_STATE_PAUSED);
    gst_element_get_state(output.pipeline(), nullptr, nullptr, 2 * GST_SECOND);
}

} // namespace

void warmUpOutputs() {
    warmUpPlayback();
    workingDisplaySink();
}
