#include "media/host/Decoders.h"

#include <gst/gst.h>
#include <initializer_list>

void preferLightDecoders() {
    GstPluginFeature* mpg123 = gst_registry_lookup_feature(gst_registry_get(), "mpg123audiodec");
    if (!mpg123) return;
    gst_plugin_feature_set_rank(mpg123, GST_RANK_PRIMARY);
    gst_object_unref(mpg123);
}

void loadCommonPlugins() {
    // Making an element loads its plugin; the first open then finds the
    // usual ones in memory. Sinks are only made, never started.
    for (const char* name :
         {"playbin", "typefind", "id3demux", "mpegaudioparse", "mpg123audiodec", "wavparse",
          "audioconvert", "audioresample", "volume", "pulsesink", "fakesink"})
        if (GstElement* element = gst_element_factory_make(name, nullptr))
            gst_object_unref(gst_object_ref_sink(element));
}
