// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/host/Output.h"

#include <gst/app/gstappsrc.h>

namespace {

// A source that takes whatever it is given without blocking the main loop;
// the player keeps its queue short by reading the decoder no faster than
// the outputs play.
GstElement* makeSource(GstElement* pipeline, const char* converters, GstElement* sink) {
    GstElement* source = gst_element_factory_make("appsrc", nullptr);
    GError* error = nullptr;
    GstElement* convert = gst_parse_bin_from_description(converters, TRUE, &error);
    g_clear_error(&error);
    if (!source || !convert || !sink) {
        for (GstElement* element : {source, convert, sink})
            if (element) gst_object_unref(gst_object_ref_sink(element));
        return nullptr;
    }
    g_object_set(source, "format", GST_FORMAT_TIME, "is-live", FALSE, "block", FALSE,
                 "emit-signals", FALSE, "max-bytes", guint64(G_MAXUINT32), nullptr);
    gst_bin_add_many(GST_BIN(pipeline), source, convert, sink, nullptr);
    gst_element_link_many(source, convert, sink, nullptr);
    return source;
}

GstBuffer* wrap(std::string data) {
    auto* owned = new std::string(std::move(data));
    return gst_buffer_new_wrapped_full(
        GST_MEMORY_FLAG_READONLY, owned->data(), owned->size(), 0, owned->size(), owned,
        [](gpointer kept) { delete static_cast<std::string*>(kept); });
}

} // namespace

Output::Output(GstElement* audioSink, GstElement* videoSink) {
    pipeline_ = gst_pipeline_new(nullptr);
    gst_object_ref_sink(pipeline_);
    // The outputs keep time by the system's clock, and the sound sink
    // follows it. PulseAudio's sink offers a clock of its own, but uncorked
    // right after a cork (a pause and a resume in quick succession) it can
    // read a time hours ahead and stay there: the position then reads 0 for
    // good, and pictures wait on a clock that no longer means anything.
    GstClock* clock = gst_system_clock_obtain();
    gst_pipeline_use_clock(GST_PIPELINE(pipeline_), clock);
    gst_object_unref(clock);
    if (audioSink) audio_ = makeSource(pipeline_, "audioconvert ! audioresample", audioSink);
    if (videoSink) video_ = makeSource(pipeline_, "videoconvert", videoSink);
}

Output::~Output() {
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    gst_object_unref(pipeline_);
}

void Output::setAudioFormat(const frames::AudioFormat& format) {
    audioFormat_ = format;
    if (!audio_) return;
    GstCaps* caps =
        gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "layout",
                            G_TYPE_STRING, "interleaved", "rate", G_TYPE_INT, gint(format.rate),
                            "channels", G_TYPE_INT, gint(format.channels), nullptr);
    gst_app_src_set_caps(GST_APP_SRC(audio_), caps);
    gst_caps_unref(caps);
}

void Output::setPictureFormat(const frames::PictureFormat& format) {
    pictureFormat_ = format;
    if (!video_) return;
    GstCaps* caps = gst_caps_new_simple(
        "video/x-raw", "format", G_TYPE_STRING, "BGRx", "width", G_TYPE_INT, gint(format.width),
        "height", G_TYPE_INT, gint(format.height), "framerate", GST_TYPE_FRACTION,
        gint(format.fpsNum), gint(format.fpsDen), "pixel-aspect-ratio", GST_TYPE_FRACTION,
        gint(format.parN), gint(format.parD), nullptr);
    gst_app_src_set_caps(GST_APP_SRC(video_), caps);
    gst_caps_unref(caps);
}

void Output::pushAudio(std::string samples) {
    if (!audio_ || !audioFormat_) return;
    const std::uint64_t count =
        samples.size() / (std::size_t(audioFormat_->channels) * frames::bytesPerSample);
    GstBuffer* buffer = wrap(std::move(samples));
    const GstClockTime duration = gst_util_uint64_scale(count, GST_SECOND, audioFormat_->rate);
    GST_BUFFER_PTS(buffer) = audioTime_;
    GST_BUFFER_DURATION(buffer) = duration;
    audioTime_ += duration;
    gst_app_src_push_buffer(GST_APP_SRC(audio_), buffer);
}

void Output::pushPicture(std::string picture) {
    if (!video_ || !pictureFormat_) return;
    GstBuffer* buffer = wrap(std::move(picture));
    // A stream without a rate (a still picture) shows each for 40 ms.
    const GstClockTime duration =
        pictureFormat_->fpsNum > 0
            ? gst_util_uint64_scale(GST_SECOND, pictureFormat_->fpsDen, pictureFormat_->fpsNum)
            : 40 * GST_MSECOND;
    GST_BUFFER_PTS(buffer) = videoTime_;
    GST_BUFFER_DURATION(buffer) = duration;
    videoTime_ += duration;
    gst_app_src_push_buffer(GST_APP_SRC(video_), buffer);
}

void Output::endOfStream() {
    // A stream that ends before its first sample (a file with a header and
    // no sound in it) still needs a format for its end to reach the sound
    // output, which refuses an end without one: the play is over at once.
    if (audio_ && !audioFormat_) setAudioFormat({44100, 2});
    for (GstElement* source : {audio_, video_})
        if (source) gst_app_src_end_of_stream(GST_APP_SRC(source));
}

std::uint64_t Output::audioQueued() const {
    return audio_ ? gst_app_src_get_current_level_bytes(GST_APP_SRC(audio_)) : 0;
}

std::uint64_t Output::picturesQueued() const {
    return video_ ? gst_app_src_get_current_level_bytes(GST_APP_SRC(video_)) : 0;
}

double Output::audioQueuedSeconds() const {
    if (!audioFormat_) return 0;
    const double perSecond =
        double(audioFormat_->rate) * audioFormat_->channels * frames::bytesPerSample;
    return double(audioQueued()) / perSecond;
}

double Output::picturesQueuedSeconds() const {
    if (!pictureFormat_) return 0;
    // A stream without a rate shows each picture for 40 ms.
    const double perSecond =
        double(pictureBytes()) * (pictureFormat_->fpsNum > 0
                                      ? double(pictureFormat_->fpsNum) / pictureFormat_->fpsDen
                                      : 25.0);
    return double(picturesQueued()) / perSecond;
}

std::uint64_t Output::pictureBytes() const {
    return pictureFormat_ ? frames::pictureBytes(*pictureFormat_) : 0;
}

std::optional<std::int64_t> Output::positionMs() const {
    gint64 position = 0;
    if (!gst_element_query_position(pipeline_, GST_FORMAT_TIME, &position) || position < 0)
        return std::nullopt;
    return position / GST_MSECOND;
}
