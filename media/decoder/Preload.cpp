// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/decoder/Preload.h"

#include "media/decoder/Decoder.h"
#include "media/host/DecoderSetup.h"

#include <gst/gst.h>
#include <iterator>

namespace {

// A sequencer's synthesiser kept ready for the life of the host: fluidsynth
// shares a sound font's samples among the synthesisers that load the same
// file, so the open of a MIDI file only reads the font's instrument list.
void keepSoundfontLoaded() {
    const char* soundfont = midiSoundfont();
    GstElement* synth = soundfont ? gst_element_factory_make("fluiddec", nullptr) : nullptr;
    if (!synth) return;
    gst_object_ref_sink(synth);
    g_object_set(synth, "soundfont", soundfont, nullptr);
    // The font is read on the way to READY.
    gst_element_set_state(synth, GST_STATE_READY);
}

} // namespace

bool preloadNextPlugin() {
    // First what most files need; then the costliest: the sound font, and
    // libav, whose library is the largest; then demuxers and decoders of the
    // offered formats.
    static const char* const elements[] = {
        "avdec_ac3", "avidemux",     "asfdemux",      "rmdemux",  "jpegdec",  "midiparse",
        "a52dec",    "ac3parse",     "flacparse",     "flacdec",  "oggdemux", "vorbisdec",
        "opusdec",   "qtdemux",      "matroskademux", "aacparse", "queue2",   "multiqueue",
        "decodebin", "uridecodebin", "urisourcebin"};
    static bool common = false, soundfontLoaded = false;
    static std::size_t next = 0;
    if (!common) {
        common = true;
        for (const char* name :
             {"playbin", "fdsrc", "typefind", "id3demux", "mpegaudioparse", "mpg123audiodec",
              "wavparse", "audioconvert", "audioresample", "appsink", "videoconvert", "videoscale"})
            loadPluginOf(name);
        Decoder::warmUp();
    } else if (!soundfontLoaded) {
        soundfontLoaded = true;
        keepSoundfontLoaded();
    } else if (next < std::size(elements)) {
        loadPluginOf(elements[next++]);
    }
    return next < std::size(elements);
}
