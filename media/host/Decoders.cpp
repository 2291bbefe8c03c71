#include "media/host/Decoders.h"

#include "media/host/Sinks.h"

#include <gst/gst.h>
#include <initializer_list>
#include <iterator>

void preferLightDecoders() {
    GstPluginFeature* mpg123 = gst_registry_lookup_feature(gst_registry_get(), "mpg123audiodec");
    if (!mpg123) return;
    gst_plugin_feature_set_rank(mpg123, GST_RANK_PRIMARY);
    gst_object_unref(mpg123);
}

namespace {

// Making an element loads its plugin; the element itself is dropped at once.
void loadPluginOf(const char* element) {
    if (GstElement* made = gst_element_factory_make(element, nullptr))
        gst_object_unref(gst_object_ref_sink(made));
}

} // namespace

void loadCommonPlugins() {
    // The first open then finds the usual ones in memory. Sinks are only
    // made, never started.
    for (const char* name :
         {"playbin", "typefind", "id3demux", "mpegaudioparse", "mpg123audiodec", "wavparse",
          "audioconvert", "audioresample", "volume", "pulsesink", "fakesink"})
        loadPluginOf(name);
}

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
    // The costliest first: the sound font, then libav, whose library is the
    // largest; then demuxers and decoders of the offered formats.
    static const char* const elements[] = {
        "avdec_ac3", "avidemux",     "asfdemux",      "rmdemux",  "jpegdec",  "midiparse",
        "a52dec",    "ac3parse",     "flacparse",     "flacdec",  "oggdemux", "vorbisdec",
        "opusdec",   "qtdemux",      "matroskademux", "aacparse", "queue2",   "multiqueue",
        "decodebin", "uridecodebin", "urisourcebin"};
    static bool soundfontLoaded = false;
    static std::size_t next = 0;
    if (!soundfontLoaded) {
        soundfontLoaded = true;
        keepSoundfontLoaded();
        return true;
    }
    if (next >= std::size(elements)) return false;
    loadPluginOf(elements[next++]);
    return next < std::size(elements);
}
