// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/decoder/Decoder.h"

#include "media/host/DecoderSetup.h"
#include "media/host/ErrorClass.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <glib-unix.h>
#include <gst/app/gstappsink.h>
#include <gst/audio/audio.h>
#include <gst/video/video.h>
#include <initializer_list>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using frames::Type;
using hostproto::Failure;

namespace {

// Playbin's flags by their names in GStreamer's own type for them.
guint playFlags(std::initializer_list<const char*> names) {
    const GType type = g_type_from_name("GstPlayFlags");
    if (!type) return 0;
    auto* flagsClass = static_cast<GFlagsClass*>(g_type_class_ref(type));
    guint flags = 0;
    for (const char* name : names)
        if (const GFlagsValue* value = g_flags_get_value_by_nick(flagsClass, name))
            flags |= value->value;
    g_type_class_unref(flagsClass);
    return flags;
}

// The one raw sound format the player takes, within its bounds.
constexpr const char* audioCaps =
    "audio/x-raw,format=S16LE,layout=interleaved,rate=[1,384000],channels=[1,8]";

// A converter, a capsfilter of the one raw format the player takes (within
// its bounds), and an appsink that hands each buffer to `onSample` at once.
GstElement* outputBin(const char* converters, const char* caps,
                      GstFlowReturn (*onSample)(GstAppSink*, gpointer), gpointer self) {
    const std::string description = std::string(converters) + " ! " + caps + " ! appsink name=out";
    GError* error = nullptr;
    GstElement* bin = gst_parse_bin_from_description(description.c_str(), TRUE, &error);
    if (!bin) {
        g_clear_error(&error);
        return nullptr;
    }
    GstElement* sink = gst_bin_get_by_name(GST_BIN(bin), "out");
    // As fast as the channel takes it: the player keeps the time.
    g_object_set(sink, "sync", FALSE, "max-buffers", 1u, "enable-last-sample", FALSE, nullptr);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = onSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, self, nullptr);
    gst_object_unref(sink);
    return bin;
}

// A tenth of a second of silence as a WAV file: 16-bit stereo at 44.1 kHz.
std::string silentWav() {
    constexpr std::uint32_t rate = 44100, channels = 2, bytesPerFrame = 2 * channels;
    constexpr std::uint32_t dataBytes = rate / 10 * bytesPerFrame;
    std::string wav(44 + dataBytes, '\0');
    auto put = [&wav](std::size_t at, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            wav[at + i] = static_cast<char>(value >> (8 * i));
    };
    wav.replace(0, 4, "RIFF");
    put(4, 36 + dataBytes, 4);
    wav.replace(8, 8, "WAVEfmt ");
    put(16, 16, 4);
    put(20, 1, 2); // PCM
    put(22, channels, 2);
    put(24, rate, 4);
    put(28, rate * bytesPerFrame, 4);
    put(32, bytesPerFrame, 2);
    put(34, 16, 2);
    wav.replace(36, 4, "data");
    put(40, dataBytes, 4);
    return wav;
}

GstFlowReturn dropSample(GstAppSink* sink, gpointer) {
    if (GstSample* sample = gst_app_sink_pull_sample(sink)) gst_sample_unref(sample);
    return GST_FLOW_OK;
}

// An MPEG audio file of silence with an ID3v2 tag, the most common kind of
// file: a tag with a title, then frames of MPEG-1 layer III at 128 kbit/s,
// 44.1 kHz, mono, whose side information and data are all zero.
std::string silentMp3() {
    const std::string title("TIT2\0\0\0\2\0\0\3a", 12);
    std::string mp3 = std::string("ID3\4\0\0\0\0\0", 9) + char(title.size()) + title;
    std::string frame(417, '\0');
    frame.replace(0, 4, "\xFF\xFB\x90\xC4");
    for (int i = 0; i < 8; ++i)
        mp3 += frame;
    return mp3;
}

// Prerolls a pipeline like an open's on `file`, then drops it. The file
// comes through a socket pair, as a real one comes by its descriptor: the
// source, the typefinder, the demuxer and the decoder all run.
void prerollOn(const std::string& file) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return;
    const bool written = ::send(pair[1], file.data(), file.size(), MSG_NOSIGNAL) ==
                         static_cast<ssize_t>(file.size());
    ::close(pair[1]);
    GstElement* playbin = written ? gst_element_factory_make("playbin", nullptr) : nullptr;
    GstElement* sound =
        playbin ? outputBin("audioconvert ! audioresample", audioCaps, &dropSample, nullptr)
                : nullptr;
    if (sound) {
        gst_object_ref_sink(playbin);
        const std::string uri = "fd://" + std::to_string(pair[0]);
        g_object_set(playbin, "uri", uri.c_str(), "flags", playFlags({"audio"}), "audio-sink",
                     sound, "video-sink", gst_element_factory_make("fakesink", nullptr), nullptr);
        gst_element_set_state(playbin, GST_STATE_PAUSED);
        gst_element_get_state(playbin, nullptr, nullptr, 2 * GST_SECOND);
        gst_element_set_state(playbin, GST_STATE_NULL);
        gst_object_unref(playbin);
    } else if (playbin) {
        gst_object_unref(gst_object_ref_sink(playbin));
    }
    ::close(pair[0]);
}

} // namespace

void Decoder::warmUp() {
    prerollOn(silentWav());
    prerollOn(silentMp3());
}

Decoder::Decoder(int channel, GMainLoop* loop) : channel_(channel), loop_(loop) {
    source_ = g_unix_fd_add(channel_, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                            reinterpret_cast<GUnixFDSourceFunc>(&Decoder::onReadable), this);
}

Decoder::~Decoder() {
    if (source_) g_source_remove(source_);
    if (progressTick_) g_source_remove(progressTick_);
}

int Decoder::onReadable(int, unsigned, void* self) {
    auto* decoder = static_cast<Decoder*>(self);
    if (decoder->readCommands()) return G_SOURCE_CONTINUE;
    // The player is gone or broke the framing: nothing more to do.
    decoder->source_ = 0;
    g_main_loop_quit(decoder->loop_);
    return G_SOURCE_REMOVE;
}

bool Decoder::readCommands() {
    char data[4096];
    std::vector<int> files;
    const long got = frames::receiveMessage(channel_, data, sizeof data, files);
    receivedFiles_.insert(receivedFiles_.end(), files.begin(), files.end());
    if (got < 0) return errno == EINTR || errno == EAGAIN;
    if (got == 0) return false;
    if (!reader_.append(data, static_cast<std::size_t>(got))) return false;
    while (auto frame = reader_.next())
        handle(*frame);
    return !reader_.broken();
}

void Decoder::handle(const frames::Frame& frame) {
    if (frame.type == Type::Open) {
        if (playbin_ || receivedFiles_.empty()) return fail(Failure::BadRequest);
        const int file = receivedFiles_.front();
        receivedFiles_.pop_front();
        return open(file, frame.as<std::uint32_t>() == 1);
    }
    if (frame.type == Type::Seek) {
        if (!playbin_) return fail(Failure::BadRequest);
        return seek(frame.as<frames::SeekTo>());
    }
}

void Decoder::open(int file, bool video) {
    file_ = file;
    playbin_ = gst_element_factory_make("playbin", nullptr);
    if (!playbin_) return fail(Failure::NoDecoder);
    gst_object_ref_sink(playbin_);
    guint flags = playFlags({"audio"});
    if (video) flags |= playFlags({"video", "deinterlace"});
    GstElement* audio = audioOutput();
    // Without a video output of its own, playbin would try display sinks on
    // a picture in the file even with pictures switched off.
    GstElement* picture = video ? pictureOutput() : gst_element_factory_make("fakesink", nullptr);
    if (!audio || !picture) return fail(Failure::NoDecoder);
    const std::string uri = "fd://" + std::to_string(file);
    g_object_set(playbin_, "uri", uri.c_str(), "flags", flags, "audio-sink", audio, "video-sink",
                 picture, nullptr);
    g_signal_connect(playbin_, "element-setup",
                     G_CALLBACK(+[](GstElement*, GstElement* element, gpointer) {
                         setUpDecoderElement(element);
                     }),
                     nullptr);
    g_signal_connect(playbin_, "source-setup", G_CALLBACK(&Decoder::onSourceSetup), this);
    g_signal_connect(playbin_, "deep-element-added",
                     G_CALLBACK(+[](GstBin*, GstBin*, GstElement*, gpointer self) {
                         static_cast<Decoder*>(self)->events_.fetch_add(1);
                     }),
                     this);
    GstBus* bus = gst_element_get_bus(playbin_);
    gst_bus_add_watch(bus, &Decoder::onBus, this);
    gst_object_unref(bus);
    progressTick_ = g_timeout_add(50, &Decoder::onProgressTick, this);
    // Decoding runs on at once; the channel holds it back.
    if (gst_element_set_state(playbin_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        fail(Failure::NotMedia);
}

GstElement* Decoder::audioOutput() {
    return outputBin("audioconvert ! audioresample", audioCaps, &Decoder::onAudio, this);
}

GstElement* Decoder::pictureOutput() {
    return outputBin("videoconvert ! videoscale",
                     "video/x-raw,format=BGRx,width=[1,8192],height=[1,8192]", &Decoder::onPicture,
                     this);
}

void Decoder::send(const std::string& message) {
    std::size_t done = 0;
    while (done < message.size()) {
        const ssize_t put =
            ::send(channel_, message.data() + done, message.size() - done, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) _exit(0); // the player is gone
        done += static_cast<std::size_t>(put);
    }
}

GstFlowReturn Decoder::onAudio(GstAppSink* sink, gpointer self) {
    static bool first = true;
    if (first) {
        first = false;
    }
    auto* decoder = static_cast<Decoder*>(self);
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample) return GST_FLOW_EOS;
    GstAudioInfo info;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map{};
    if (!gst_audio_info_from_caps(&info, gst_sample_get_caps(sample)) || !buffer ||
        !gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        gst_sample_unref(sample);
        return GST_FLOW_ERROR;
    }
    const frames::AudioFormat format{static_cast<std::uint32_t>(info.rate),
                                     static_cast<std::uint32_t>(info.channels)};
    const std::size_t frameBytes = std::size_t(format.channels) * frames::bytesPerSample;
    const std::size_t chunk = frames::maxAudioBytes / frameBytes * frameBytes;
    {
        std::lock_guard lock(decoder->sending_);
        if (!decoder->audioSent_ || decoder->audioSent_->rate != format.rate ||
            decoder->audioSent_->channels != format.channels) {
            decoder->audioSent_ = format;
            decoder->send(frames::encodeValue(Type::AudioFormat, format));
        }
        const std::size_t whole = map.size / frameBytes * frameBytes;
        for (std::size_t at = 0; at < whole; at += chunk)
            decoder->send(frames::encode(Type::Audio, map.data + at, std::min(chunk, whole - at)));
    }
    gst_buffer_unmap(buffer, &map);
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

GstFlowReturn Decoder::onPicture(GstAppSink* sink, gpointer self) {
    auto* decoder = static_cast<Decoder*>(self);
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample) return GST_FLOW_EOS;
    GstVideoInfo info;
    GstVideoFrame frame;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (!gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) || !buffer ||
        !gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ)) {
        gst_sample_unref(sample);
        return GST_FLOW_ERROR;
    }
    const frames::PictureFormat format{static_cast<std::uint32_t>(info.width),
                                       static_cast<std::uint32_t>(info.height),
                                       static_cast<std::uint32_t>(info.fps_n),
                                       static_cast<std::uint32_t>(info.fps_d),
                                       static_cast<std::uint32_t>(info.par_n ? info.par_n : 1),
                                       static_cast<std::uint32_t>(info.par_d ? info.par_d : 1)};
    // Rows without padding, whatever stride the converter chose.
    const std::size_t row = std::size_t(format.width) * frames::bytesPerPixel;
    std::string picture(frames::pictureBytes(format), '\0');
    const auto* pixels = static_cast<const char*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
    const std::size_t stride = static_cast<std::size_t>(GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0));
    for (std::uint32_t y = 0; y < format.height; ++y)
        std::memcpy(picture.data() + y * row, pixels + y * stride, row);
    gst_video_frame_unmap(&frame);
    gst_sample_unref(sample);
    std::lock_guard lock(decoder->sending_);
    if (!decoder->pictureSent_ ||
        std::memcmp(&*decoder->pictureSent_, &format, sizeof format) != 0) {
        decoder->pictureSent_ = format;
        decoder->send(frames::encodeValue(Type::PictureFormat, format));
    }
    decoder->send(frames::encode(Type::Picture, picture.data(), picture.size()));
    return GST_FLOW_OK;
}

void Decoder::onSourceSetup(GstElement*, GstElement* source, gpointer self) {
    GstPad* pad = gst_element_get_static_pad(source, "src");
    if (!pad) return;
    // Both scheduling modes: typefinding and some demuxers pull, others are pushed to.
    gst_pad_add_probe(
        pad,
        static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
        &Decoder::onSourceData, self, nullptr);
    gst_object_unref(pad);
}

GstPadProbeReturn Decoder::onSourceData(GstPad*, GstPadProbeInfo* info, gpointer self) {
    auto* decoder = static_cast<Decoder*>(self);
    std::size_t bytes = 0;
    if (GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info); buffer && GST_IS_BUFFER(buffer))
        bytes = gst_buffer_get_size(buffer);
    else if (GstBufferList* list = GST_PAD_PROBE_INFO_BUFFER_LIST(info); list)
        bytes = gst_buffer_list_calculate_size(list);
    if (bytes == 0)
        decoder->emptyReads_.fetch_add(1, std::memory_order_relaxed);
    else
        decoder->bytesRead_.fetch_add(bytes, std::memory_order_relaxed);
    return GST_PAD_PROBE_OK;
}

gboolean Decoder::onProgressTick(gpointer self) {
    auto* decoder = static_cast<Decoder*>(self);
    // What the player's watch of a stalled open needs; once the stream is
    // prerolled nobody asks.
    if (decoder->prerolled_) {
        decoder->progressTick_ = 0;
        return G_SOURCE_REMOVE;
    }
    const frames::Progress progress{decoder->bytesRead_.load(), decoder->emptyReads_.load(),
                                    decoder->events_.load()};
    std::lock_guard lock(decoder->sending_);
    decoder->send(frames::encodeValue(Type::Progress, progress));
    return G_SOURCE_CONTINUE;
}

gboolean Decoder::onBus(GstBus*, GstMessage* message, gpointer self) {
    auto* decoder = static_cast<Decoder*>(self);
    if (!(GST_MESSAGE_TYPE(message) & (GST_MESSAGE_WARNING | GST_MESSAGE_INFO | GST_MESSAGE_QOS)))
        decoder->events_.fetch_add(1, std::memory_order_relaxed);
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR: {
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        const Failure failure = classifyError(error, decoder->missingPlugin_);
        g_clear_error(&error);
        decoder->fail(decoder->prerolled_ ? Failure::Playback : failure);
        break;
    }
    case GST_MESSAGE_ELEMENT:
        if (const GstStructure* s = gst_message_get_structure(message);
            s && gst_structure_has_name(s, "missing-plugin"))
            decoder->missingPlugin_ = true;
        break;
    case GST_MESSAGE_ASYNC_DONE:
        if (!decoder->prerolled_) {
            decoder->sendFacts();
        } else if (decoder->afterRestart_) {
            const frames::SeekTo to = *decoder->afterRestart_;
            decoder->afterRestart_.reset();
            decoder->seek(to);
        }
        break;
    case GST_MESSAGE_DURATION_CHANGED:
        if (decoder->prerolled_) decoder->sendLength();
        break;
    case GST_MESSAGE_EOS: {
        decoder->ended_ = true;
        std::lock_guard lock(decoder->sending_);
        decoder->send(frames::encode(Type::End));
        break;
    }
    default:
        break;
    }
    return G_SOURCE_CONTINUE;
}

void Decoder::sendFacts() {
    prerolled_ = true;
    gint video = 0, audio = 0;
    g_object_get(playbin_, "n-video", &video, "n-audio", &audio, nullptr);
    if (video + audio == 0) return fail(missingPlugin_ ? Failure::NoDecoder : Failure::NotMedia);
    sendLength();
    GstQuery* query = gst_query_new_seeking(GST_FORMAT_TIME);
    gboolean seekable = FALSE;
    if (gst_element_query(playbin_, query))
        gst_query_parse_seeking(query, nullptr, &seekable, nullptr, nullptr);
    gst_query_unref(query);
    std::lock_guard lock(sending_);
    send(frames::encodeValue(Type::Seekable, std::uint32_t(seekable ? 1 : 0)));
    send(frames::encodeValue(Type::Streams,
                             frames::Streams{audio > 0 ? 1u : 0u, video > 0 ? 1u : 0u}));
}

void Decoder::sendLength() {
    gint64 duration = -1;
    std::int64_t ms = -1;
    if (gst_element_query_duration(playbin_, GST_FORMAT_TIME, &duration) && duration > 0)
        ms = duration / GST_MSECOND;
    std::lock_guard lock(sending_);
    send(frames::encodeValue(Type::Length, ms));
}

void Decoder::restart(const std::optional<frames::SeekTo>& then) {
    ended_ = false;
    afterRestart_ = then;
    gst_element_set_state(playbin_, GST_STATE_READY);
    lseek(file_, 0, SEEK_SET);
    // Nothing of before is left in the pipeline: read from the start, what
    // comes next is from there, and the host hears so before any of it.
    if (!then) sendFlushed();
    if (gst_element_set_state(playbin_, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE) return;
    fail(Failure::Playback);
}

void Decoder::sendFlushed() {
    std::lock_guard lock(sending_);
    send(frames::encode(Type::Flushed));
}

void Decoder::seek(const frames::SeekTo& to) {
    // What the pipeline said before the seek is heard first (an end of the
    // stream still waiting on the bus belongs before the seek, not after
    // its marker); a seek still to come after a restart is superseded.
    afterRestart_.reset();
    GstBus* bus = gst_element_get_bus(playbin_);
    while (GstMessage* message = gst_bus_pop(bus)) {
        onBus(bus, message, this);
        gst_message_unref(message);
    }
    gst_object_unref(bus);
    // Damage met before the seek is said again if the stream meets it again.
    const bool metDamage = failed_;
    failed_ = false;
    const bool toTheStart = to.startMs == 0 && to.stopMs < 0;
    if (ended_ || metDamage) {
        // Some demuxers lose the head of the stream when they seek from its
        // end (ASF does), and a pipeline that met an error may not move at
        // all (its streaming threads stopped on it): the file is read
        // afresh, and a seek elsewhere than the start follows once that has
        // prerolled.
        return restart(toTheStart ? std::nullopt : std::optional(to));
    }
    const auto flags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
    // Every buffer of before the seek has left the sinks once it returns (a
    // flush waits for them): what follows the marker is from the new place.
    if (gst_element_seek(playbin_, 1.0, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET,
                         to.startMs * GST_MSECOND, GST_SEEK_TYPE_SET,
                         to.stopMs >= 0 ? to.stopMs * GST_MSECOND : GST_CLOCK_TIME_NONE))
        return sendFlushed();
    // Some streams cannot seek (RealMedia without an index, for one); their
    // start is reached by reading them again from the beginning.
    if (toTheStart) return restart(std::nullopt);
    sendFlushed();
    fail(Failure::Playback);
}

void Decoder::fail(Failure failure) {
    if (failed_) return;
    failed_ = true;
    // A failure before the seek that follows a restart: the host waits for
    // the seek's marker, and hears the failure after it.
    if (afterRestart_) {
        afterRestart_.reset();
        sendFlushed();
    }
    std::lock_guard lock(sending_);
    send(frames::encodeValue(Type::Failure, static_cast<std::uint32_t>(failure)));
}
