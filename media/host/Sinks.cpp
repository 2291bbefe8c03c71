// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/host/Sinks.h"

#include "media/host/Environment.h"
#include "media/host/PictureOwner.h"

#include <cstdlib>
#include <cstring>
#include <glob.h>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

bool socketAnswers(const std::string& path) {
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

// The address of a PulseAudio server (or the PipeWire that stands in for
// it) that answers. Found here, where the client library would look, rather
// than by the library: that one would start a server of its own or create
// files in the home folder when none runs.
std::optional<std::string> pulseServer() {
    if (const auto given = environment("PULSE_SERVER"); !given.empty()) {
        const bool local = given.rfind("unix:", 0) == 0 || given[0] == '/';
        if (!local) return given; // a remote or listed server: the library decides
        const std::string path = given[0] == '/' ? given : given.substr(5);
        if (socketAnswers(path)) return given;
        return std::nullopt;
    }
    std::vector<std::string> candidates;
    if (const auto path = environment("PULSE_RUNTIME_PATH"); !path.empty())
        candidates.push_back(path + "/native");
    if (const auto path = environment("XDG_RUNTIME_DIR"); !path.empty())
        candidates.push_back(path + "/pulse/native");
    candidates.push_back("/run/user/" + std::to_string(getuid()) + "/pulse/native");
    if (const auto home = environment("HOME"); !home.empty()) {
        glob_t found{};
        if (glob((home + "/.config/pulse/*-runtime/native").c_str(), 0, nullptr, &found) == 0)
            for (std::size_t i = 0; i < found.gl_pathc; ++i)
                candidates.push_back(found.gl_pathv[i]);
        globfree(&found);
    }
    candidates.push_back("/var/run/pulse/native");
    for (const auto& path : candidates)
        if (socketAnswers(path)) return "unix:" + path;
    return std::nullopt;
}

// The display sinks of each display system, best first. Named sinks, not
// autovideosink: once every display sink has failed, that one goes on to
// DirectFB, whose start-up ends the whole process.
struct DisplaySinks {
    hostproto::DisplaySystem system;
    std::vector<const char*> names;
};
const std::vector<DisplaySinks>& displaySinks() {
    static const std::vector<DisplaySinks> table{
        {hostproto::DisplaySystem::X11, {"xvimagesink", "ximagesink"}},
        {hostproto::DisplaySystem::Wayland, {"waylandsink"}},
    };
    return table;
}

const char* factoryName(GstElement* element) {
    GstElementFactory* factory = element ? gst_element_get_factory(element) : nullptr;
    return factory ? gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)) : "";
}

bool soundCardPresent() {
    glob_t found{};
    const bool present = glob("/dev/snd/pcmC*D*p", 0, nullptr, &found) == 0 && found.gl_pathc > 0;
    globfree(&found);
    return present;
}

GstElement* realTimeFakeSink() {
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    g_object_set(sink, "sync", TRUE, nullptr);
    return sink;
}

void discard(GstElement* sink) {
    gst_element_set_state(sink, GST_STATE_NULL);
    gst_object_unref(gst_object_ref_sink(sink));
}

// PulseAudio names a stream after the title in its tags, "Playback Stream"
// until one comes: mixers are to show the file's name. Every title on its
// way to the sink becomes the file's name, and before the first buffer one
// is sent in, whether the file brought tags or not.
struct StreamName {
    std::string name;
    bool sent = false;
};

GstPadProbeReturn nameStream(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    auto* stream = static_cast<StreamName*>(data);
    if (info->type & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
        GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
        if (GST_EVENT_TYPE(event) != GST_EVENT_TAG) return GST_PAD_PROBE_OK;
        GstTagList* tags = nullptr;
        gst_event_parse_tag(event, &tags);
        gchar* title = nullptr;
        const bool ours = gst_tag_list_get_string(tags, GST_TAG_TITLE, &title) &&
                          stream->name == title && !gst_tag_list_get_tag_size(tags, GST_TAG_ARTIST);
        g_free(title);
        if (ours) return GST_PAD_PROBE_OK;
        GstTagList* renamed = gst_tag_list_copy(tags);
        gst_tag_list_add(renamed, GST_TAG_MERGE_REPLACE, GST_TAG_TITLE, stream->name.c_str(),
                         nullptr);
        gst_tag_list_remove_tag(renamed, GST_TAG_ARTIST);
        GST_PAD_PROBE_INFO_DATA(info) = gst_event_new_tag(renamed);
        gst_event_unref(event);
        return GST_PAD_PROBE_OK;
    }
    if (!stream->sent) {
        stream->sent = true;
        GstTagList* tags = gst_tag_list_new(GST_TAG_TITLE, stream->name.c_str(), nullptr);
        gst_tag_list_set_scope(tags, GST_TAG_SCOPE_STREAM);
        gst_pad_send_event(pad, gst_event_new_tag(tags));
    }
    return GST_PAD_PROBE_OK;
}

void nameStreamAfterFile(GstElement* sink, const std::string& mediaName) {
    GstPad* pad = gst_element_get_static_pad(sink, "sink");
    if (!pad) return;
    gst_pad_add_probe(pad,
                      static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM |
                                                   GST_PAD_PROBE_TYPE_BUFFER |
                                                   GST_PAD_PROBE_TYPE_BUFFER_LIST),
                      &nameStream, new StreamName{mediaName},
                      [](gpointer data) { delete static_cast<StreamName*>(data); });
    gst_object_unref(pad);
}

// What mixers show for a sound server's stream: the program, its icon, the file.
void setStreamProperties(GstElement* pulse, const std::string& mediaName) {
    GstStructure* names =
        gst_structure_new("props", "application.name", G_TYPE_STRING, "Лунограй",
                          "application.icon_name", G_TYPE_STRING, pictureOwner().appId.c_str(),
                          "media.name", G_TYPE_STRING, mediaName.c_str(), nullptr);
    g_object_set(pulse, "stream-properties", names, nullptr);
    gst_structure_free(names);
}

// An element that cannot reach its device fails going to READY; trying it
// here lets the pipeline fall back instead of failing the open.
GstElement* usable(GstElement* sink) {
    if (!sink) return nullptr;
    if (gst_element_set_state(sink, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE) {
        discard(sink);
        return nullptr;
    }
    return sink;
}

// The X11 sinks draw into the host's window, which reads its own events and
// asks for a redraw on exposure. Without a thread for events, such a sink
// opens and closes in no time, and playbin does both with an unused one at
// every file without pictures.
GstElement* makeDisplaySink(const char* name) {
    GstElement* sink = gst_element_factory_make(name, nullptr);
    if (sink && g_object_class_find_property(G_OBJECT_GET_CLASS(sink), "handle-events"))
        g_object_set(sink, "handle-events", FALSE, "handle-expose", FALSE, nullptr);
    return sink;
}

} // namespace

GstElement* makeAudioSink() {
    if (const auto server = pulseServer()) {
        GstElement* pulse = gst_element_factory_make("pulsesink", nullptr);
        if (pulse) {
            g_object_set(pulse, "server", server->c_str(), nullptr);
            // 1 s of buffer filled in 100 ms periods: ten wake-ups a second
            // instead of a hundred. Pause and stop cork the stream, which is
            // silent at once whatever is buffered.
            g_object_set(pulse, "buffer-time", static_cast<gint64>(1000000), "latency-time",
                         static_cast<gint64>(100000), "client-name", "Лунограй", nullptr);
            setStreamProperties(pulse, std::string());
            if (GstElement* sink = usable(pulse)) return sink;
        }
    }
    if (soundCardPresent()) {
        if (GstElement* alsa = gst_element_factory_make("alsasink", nullptr)) {
            g_object_set(alsa, "buffer-time", static_cast<gint64>(1000000), "latency-time",
                         static_cast<gint64>(100000), nullptr);
            if (GstElement* sink = usable(alsa)) return sink;
        }
    }
    return nullptr;
}

void nameAudioStream(GstElement* sink, const std::string& mediaName) {
    // Only the sound server's streams have names; the stream is made when
    // the first format reaches the sink, with the properties as they are then.
    if (mediaName.empty() ||
        !g_object_class_find_property(G_OBJECT_GET_CLASS(sink), "stream-properties"))
        return;
    setStreamProperties(sink, mediaName);
    nameStreamAfterFile(sink, mediaName);
}

GstElement* makeSilentSink() {
    return realTimeFakeSink();
}

const char* workingDisplaySink() {
    // Only the sinks of the display system the program's windows are on:
    // the picture shows where they show, whatever else the session offers.
    static const char* const found = [] {
        std::vector<const char*> candidates;
        for (const auto& [system, names] : displaySinks())
            if (system == pictureOwner().system) candidates = names;
        for (const char* name : candidates)
            if (GstElement* sink = usable(makeDisplaySink(name))) {
                discard(sink);
                return name;
            }
        return static_cast<const char*>(nullptr);
    }();
    return found;
}

GstElement* makeVideoSink(bool displayAllowed) {
    // Unopened: playbin opens it with the pipeline, and closes it again at
    // once when the file has no pictures.
    const char* name = displayAllowed ? workingDisplaySink() : nullptr;
    if (GstElement* sink = name ? makeDisplaySink(name) : nullptr) return sink;
    return realTimeFakeSink();
}

bool drawsIntoHostWindow(GstElement* sink) {
    for (const auto& [system, names] : displaySinks())
        for (const char* name : names)
            if (std::strcmp(factoryName(sink), name) == 0) return true;
    return false;
}
