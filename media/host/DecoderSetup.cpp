// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/host/DecoderSetup.h"

#include <cstring>
#include <glob.h>
#include <string>
#include <sys/stat.h>

void preferLightDecoders() {
    // Raised to primary rank so autoplugging prefers it to other MP3 decoders; the lookup returns
    // a reference, released below.
    GstPluginFeature* mpg123 = gst_registry_lookup_feature(gst_registry_get(), "mpg123audiodec");
    if (!mpg123) return;
    gst_plugin_feature_set_rank(mpg123, GST_RANK_PRIMARY);
    gst_object_unref(mpg123);
}

const char* midiSoundfont() {
    // Chosen once, on the first call; the returned pointer stays valid for the life of the
    // process. The two named fonts come first, then the first match of the glob, which sorts its
    // results; none gives nullptr.
    static const std::string chosen = [] {
        for (const char* path :
             {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2"}) {
            struct stat info {};
            if (stat(path, &info) == 0 && S_ISREG(info.st_mode)) return std::string(path);
        }
        glob_t found{};
        std::string any;
        if (glob("/usr/share/sounds/sf2/*.sf2", 0, nullptr, &found) == 0 && found.gl_pathc > 0)
            any = found.gl_pathv[0];
        globfree(&found);
        return any;
    }();
    return chosen.empty() ? nullptr : chosen.c_str();
}

void setUpDecoderElement(GstElement* element) {
    GstElementFactory* factory = gst_element_get_factory(element);
    if (!factory) return;
    const gchar* name = gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory));
    // Only fluiddec takes the sound font; other elements are left unchanged.
    if (std::strcmp(name, "fluiddec") == 0)
        if (const char* soundfont = midiSoundfont())
            g_object_set(element, "soundfont", soundfont, nullptr);
}

void loadPluginOf(const char* element) {
    // Making an element loads its plugin into memory; ref_sink takes the floating reference so the
    // unref frees it. An unknown name does nothing.
    if (GstElement* made = gst_element_factory_make(element, nullptr))
        gst_object_unref(gst_object_ref_sink(made));
}
