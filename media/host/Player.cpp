// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/host/Player.h"

#include "media/host/DecoderSetup.h"
#include "media/host/ErrorClass.h"
#include "media/host/PictureOwner.h"
#include "media/host/Sandbox.h"
#include "media/host/Sinks.h"
#include "media/host/VideoWindow.h"
#include "media/host/WaylandWindow.h"

#include <gst/video/video.h>
#include <gst/video/videooverlay.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <sys/resource.h>

using hostproto::Failure;
using hostproto::Mode;

namespace {

constexpr guint tickIntervalMs = 500;
// Ticks in a row with the position still and a core busy while the pipeline
// plays: the decoder is stuck (some damaged MIDI files make the parser spin
// for ever).
constexpr int stalledTicks = 6;
// Ticks in a row, past the length, with no buffer reaching an output: the
// end. Longer than the sound sink's 1 s buffer, which a stream whose length
// was guessed short still plays out after its last buffer came.
constexpr int quietEndTicks = 4;
// Ticks in a row with the position still and the host idle while the
// pipeline plays: the sound server may be slow or have corked the stream,
// or PulseAudio's sink may never have started it again after a quick
// pause and resume. One flushing seek where the play stands, once each time
// it comes to stand, gives the sink a fresh stream; where the server holds the stream it
// changes nothing. Sound only: a video's seek decodes from a key picture
// and was seen to hold back its end.
constexpr int idleStillTicksBeforeRestart = 3;
// A seek that does not settle is answered anyway, so that the request stays
// within the layer's bound; the pipeline settles later.
constexpr guint seekSettleMs = 1500;
constexpr guint openTickMs = 100;

// Playbin's flags by their names in GStreamer's own type for them, which
// playbin registers (GstPlayFlags is in no public header).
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

std::int64_t toMs(gint64 ns) {
    return ns / GST_MSECOND;
}

} // namespace

Player::Player(Channel& channel) : channel_(channel) {
    const auto closed = [this] { onWindowClosed(); };
    if (pictureOwner().system == hostproto::DisplaySystem::Wayland)
        window_ = std::make_unique<WaylandWindow>(closed);
    else
        window_ = std::make_unique<VideoWindow>(closed);
}

Player::~Player() {
    teardown();
}

void Player::handle(std::string_view request) {
    const auto words = hostproto::splitWords(request);
    const auto id = words.empty() ? std::nullopt : hostproto::parseNumber(words[0]);
    if (!id || words.size() < 2) return; // not a request: nobody waits for an answer
    const Id requestId = static_cast<Id>(*id);
    const std::string_view verb = words[1];
    const auto number = [&](std::size_t i) {
        return i < words.size() ? hostproto::parseNumber(words[i]) : std::nullopt;
    };

    if (verb == "open" && words.size() == 4) {
        const auto path = hostproto::hexDecode(words[2]);
        if (path) return open(requestId, *path, words[3] == "1");
    } else if (verb == "close") {
        return close(requestId);
    } else if (verb == "play" && number(2) && number(3)) {
        return play(requestId, *number(2), *number(3));
    } else if (verb == "pause") {
        return halt(requestId, Mode::Pause);
    } else if (verb == "stop") {
        return halt(requestId, Mode::Stop);
    } else if (verb == "seek" && words.size() == 3) {
        if (words[2] == "end") return seek(requestId, std::nullopt);
        if (const auto target = number(2); target && *target >= 0) return seek(requestId, target);
    } else if (verb == "status") {
        return status(requestId);
    }
    replyError(requestId, Failure::BadRequest);
}

// --- open and close ------------------------------------------------------

void Player::open(Id id, const std::string& path, bool withVideo) {
    if (playbin_) return replyError(id, Failure::BadRequest);
    GError* error = nullptr;
    gchar* uri = gst_filename_to_uri(path.c_str(), &error);
    if (!uri) {
        g_clear_error(&error);
        return replyError(id, Failure::NotFound);
    }
    uri_ = uri;
    g_free(uri);
    fileName_ = path.substr(path.rfind('/') + 1);
    // From here on the host reads the system's folders and this file only.
    if (sandbox::HostLocksDown) sandbox::report(sandbox::lockDownForFile(path), "file");
    withVideo_ = withVideo;
    watchOpen_ = OpenWatch::appliesTo(path, fileSize_);
    openRequest_ = id;
    if (!buildPipeline(true)) return failOpen(Failure::NoDecoder);
    startPreroll();
}

bool Player::buildPipeline(bool videoToDisplay) {
    playbin_ = gst_element_factory_make("playbin", nullptr);
    if (!playbin_) return false;
    gst_object_ref_sink(playbin_);
    videoToDisplay_ = videoToDisplay;
    // No subtitles and no visualisation; audio-only devices take no picture.
    guint flags = playFlags({"audio", "soft-volume"});
    if (withVideo_) flags |= playFlags({"video", "deinterlace", "soft-colorbalance"});
    // Without a video sink of its own, playbin tries every display sink on a
    // picture it finds, even with pictures switched off (and DirectFB's ends
    // the process): an audio-only device names a silent one.
    videoSink_ = makeVideoSink(withVideo_ && videoToDisplay);
    windowedSink_ = drawsIntoHostWindow(videoSink_);
    GstElement* audioSink = makeAudioSink(fileName_);
    // Without a sound output a picture still shows; sound alone fails the open.
    noSoundOutput_ = audioSink == nullptr;
    if (noSoundOutput_) audioSink = makeSilentSink();
    watchOutput(audioSink);
    watchOutput(videoSink_);
    if (GstPad* pad = gst_element_get_static_pad(videoSink_, "sink")) {
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &Player::onPictureEvent, this,
                          nullptr);
        gst_object_unref(pad);
    }
    g_object_set(playbin_, "uri", uri_.c_str(), "flags", flags, "audio-sink", audioSink, nullptr);
    g_object_set(playbin_, "video-sink", videoSink_, nullptr);
    g_signal_connect(playbin_, "element-setup", G_CALLBACK(&Player::onElementSetup), nullptr);
    g_signal_connect(playbin_, "source-setup", G_CALLBACK(&Player::onSourceSetup), this);
    g_signal_connect(playbin_, "deep-element-added", G_CALLBACK(&Player::onElementAdded), this);
    GstBus* bus = gst_element_get_bus(playbin_);
    gst_bus_set_sync_handler(bus, &Player::onSyncMessage, this, nullptr);
    busWatch_ = gst_bus_add_watch(bus, &Player::onBus, this);
    gst_object_unref(bus);
    return true;
}

void Player::startPreroll() {
    missingPlugin_ = false;
    if (watchOpen_) {
        openWatch_.start(fileSize_);
        if (!openTick_) openTick_ = g_timeout_add(openTickMs, &Player::onOpenTick, this);
    }
    // A failure here is also posted on the bus, where onError answers it.
    gst_element_set_state(playbin_, GST_STATE_PAUSED);
}

gboolean Player::onOpenTick(gpointer self) {
    auto* player = static_cast<Player*>(self);
    if (!player->openWatch_.stalled()) return G_SOURCE_CONTINUE;
    player->openTick_ = 0;
    player->openWatch_.stop();
    // Nothing more will come of this file: a demuxer waits for data it
    // will never get.
    player->failOpen(Failure::NotMedia);
    return G_SOURCE_REMOVE;
}

void Player::stopOpenWatch() {
    openWatch_.stop();
    if (openTick_) g_source_remove(openTick_);
    openTick_ = 0;
}

void Player::onSourceSetup(GstElement*, GstElement* source, gpointer self) {
    GstPad* pad = gst_element_get_static_pad(source, "src");
    if (!pad) return;
    // Both scheduling modes: typefinding and some demuxers pull, others are pushed to.
    gst_pad_add_probe(
        pad,
        static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
        &Player::onSourceData, self, nullptr);
    gst_object_unref(pad);
}

GstPadProbeReturn Player::onSourceData(GstPad*, GstPadProbeInfo* info, gpointer self) {
    auto& watch = static_cast<Player*>(self)->openWatch_;
    if (GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info); buffer && GST_IS_BUFFER(buffer))
        watch.bytesRead(gst_buffer_get_size(buffer));
    else if (GstBufferList* list = GST_PAD_PROBE_INFO_BUFFER_LIST(info); list)
        watch.bytesRead(gst_buffer_list_calculate_size(list));
    return GST_PAD_PROBE_OK;
}

void Player::onElementAdded(GstBin*, GstBin*, GstElement*, gpointer self) {
    static_cast<Player*>(self)->openWatch_.progress();
}

void Player::watchOutput(GstElement* sink) {
    GstPad* pad = gst_element_get_static_pad(sink, "sink");
    if (!pad) return;
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &Player::onOutputEvent, this,
                      nullptr);
    gst_pad_add_probe(
        pad,
        static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
        [](GstPad*, GstPadProbeInfo*, gpointer self) {
            static_cast<Player*>(self)->outputBuffers_.fetch_add(1, std::memory_order_relaxed);
            return GST_PAD_PROBE_OK;
        },
        this, nullptr);
    gst_object_unref(pad);
}

GstPadProbeReturn Player::onOutputEvent(GstPad*, GstPadProbeInfo* info, gpointer self) {
    if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) != GST_EVENT_CAPS) return GST_PAD_PROBE_OK;
    static_cast<Player*>(self)->openWatch_.reachedOutput();
    return GST_PAD_PROBE_REMOVE;
}

GstBusSyncReply Player::onSyncMessage(GstBus*, GstMessage* message, gpointer self) {
    auto* player = static_cast<Player*>(self);
    // A display sink that asks for the display connection gets the window's.
    if (player->windowedSink_ && player->window_->answerContext(message)) {
        gst_message_unref(message);
        return GST_BUS_DROP;
    }
    // A video sink about to make a window of its own gets the host's. The
    // request may come from playbin's own part that stands for the sink.
    if (!gst_is_video_overlay_prepare_window_handle_message(message)) return GST_BUS_PASS;
    GstObject* overlay = GST_MESSAGE_SRC(message);
    if (!player->windowedSink_ || !GST_IS_VIDEO_OVERLAY(overlay) ||
        !player->window_->prepare(GST_VIDEO_OVERLAY(overlay)))
        return GST_BUS_PASS;
    gst_message_unref(message);
    return GST_BUS_DROP;
}

GstPadProbeReturn Player::onPictureEvent(GstPad*, GstPadProbeInfo* info, gpointer self) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) != GST_EVENT_CAPS) return GST_PAD_PROBE_OK;
    // Seen before the sink takes the caps, so before it asks for a window.
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    GstVideoInfo video;
    if (caps && gst_video_info_from_caps(&video, caps) && video.par_d > 0)
        static_cast<Player*>(self)->window_->setPictureSize(
            static_cast<int>(gint64(video.width) * video.par_n / video.par_d), video.height);
    return GST_PAD_PROBE_OK;
}

void Player::onWindowClosed() {
    // Closing the picture stops the play where it stands; the file stays
    // open, and the next play shows the window again.
    if (!playbin_ || (mode_ != Mode::Play && mode_ != Mode::Pause)) return;
    lastPositionMs_ = positionMs();
    if (mode_ == Mode::Play) gst_element_set_state(playbin_, GST_STATE_PAUSED);
    stopTicks();
    mode_ = Mode::Stop;
    channel_.send("n closed " + std::to_string(lastPositionMs_));
}

void Player::onElementSetup(GstElement*, GstElement* element, gpointer) {
    setUpDecoderElement(element);
}

void Player::finishOpen() {
    stopOpenWatch();
    gint videoStreams = 0, audioStreams = 0;
    g_object_get(playbin_, "n-video", &videoStreams, "n-audio", &audioStreams, nullptr);
    // An audio-only device ignores a picture in its file.
    if (!withVideo_) videoStreams = 0;
    if (videoStreams + audioStreams == 0)
        return failOpen(missingPlugin_ ? Failure::NoDecoder : Failure::NotMedia);
    if (videoStreams == 0 && noSoundOutput_) return failOpen(Failure::NoSound);
    hasVideo_ = videoStreams > 0;
    hasAudio_ = audioStreams > 0;
    mode_ = Mode::Stop;
    lengthMs_ = 0;
    atFreshStart_ = true;
    // The open answers now, whether the length is known or not: some parsers
    // learn it only once the stream runs (MPEG audio without a header that
    // gives it). Status requests report it as soon as it is known.
    const Id id = *openRequest_;
    openRequest_.reset();
    replyOk(id, std::to_string(lengthMs()) + (hasVideo_ ? " 1" : " 0") + (hasAudio_ ? " 1" : " 0"));
}

void Player::failOpen(Failure failure) {
    const Id id = *openRequest_;
    openRequest_.reset();
    // Answer first: tearing a broken pipeline down can hang, and the layer
    // ends a host whose open failed anyway.
    replyError(id, failure);
    teardown();
}

void Player::close(Id id) {
    teardown();
    replyOk(id);
}

void Player::teardown() {
    stopTicks();
    stopOpenWatch();
    if (seekTimer_) g_source_remove(seekTimer_);
    seekTimer_ = 0;
    if (playbin_) {
        gst_element_set_state(playbin_, GST_STATE_NULL);
        if (busWatch_) g_source_remove(busWatch_);
        busWatch_ = 0;
        gst_object_unref(playbin_);
        playbin_ = nullptr;
    }
    window_->release();
    videoSink_ = nullptr;
    openRequest_.reset();
    seekRequest_.reset();
    failed_ = false;
    mode_ = Mode::Stop;
    lengthMs_ = lastPositionMs_ = 0;
    heldPositionMs_.reset();
    atEnd_ = false;
    atFreshStart_ = false;
    released_ = false;
    lengthChanged_ = false;
    stopAtMs_ = -1;
}

// --- play, pause, stop, seek, status ---------------------------------------

void Player::play(Id id, std::int64_t fromMs, std::int64_t toMs) {
    if (!playbin_ || openRequest_) return replyError(id, Failure::BadRequest);
    if (failed_) return replyError(id, Failure::Playback);
    const std::int64_t length = lengthMs();
    if ((fromMs > 0 && length > 0 && fromMs > length) || (toMs > 0 && length > 0 && toMs > length))
        return replyError(id, Failure::OutOfRange);
    playId_ = id;
    if (fromMs < 0 && atEnd_) {
        // Nothing left to play: the play is over as soon as it starts.
        replyOk(id);
        channel_.send("n end " + std::to_string(id));
        return;
    }
    const bool needSeek = fromMs >= 0 || toMs >= 0 || heldPositionMs_ || stopAtMs_ >= 0;
    if (needSeek) {
        const std::int64_t start = fromMs >= 0 ? fromMs : positionMs();
        if (toMs >= 0 && toMs <= start) {
            heldPositionMs_ = start;
            replyOk(id);
            channel_.send("n end " + std::to_string(id));
            return;
        }
        if (!moveTo(start, toMs)) return replyError(id, Failure::Playback);
        lastPositionMs_ = start;
        heldPositionMs_.reset();
        atEnd_ = false;
        stopAtMs_ = toMs;
    }
    if (hasVideo_) window_->show();
    if (gst_element_set_state(playbin_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return replyError(id, Failure::Playback);
    atFreshStart_ = false;
    mode_ = Mode::Play;
    startTicks();
    replyOk(id);
}

void Player::halt(Id id, Mode mode) {
    if (!playbin_ || openRequest_) return replyError(id, Failure::BadRequest);
    if (mode_ == Mode::Play) {
        // Pausing the sink corks the sound at once, whatever it has buffered.
        // The position heard is held: once paused, the pipeline answers with
        // what it has decoded ahead. The next play then starts with a
        // flushing seek there, which also gives it a fresh sound stream
        // (PulseAudio's sink, uncorked right after a cork, may never start
        // its stream again, the state saying playing all along).
        const std::int64_t position = positionMs();
        // A pipeline that refuses to pause still plays: the request failed.
        if (gst_element_set_state(playbin_, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE)
            return replyError(id, Failure::Playback);
        lastPositionMs_ = position;
        heldPositionMs_ = position;
        stopTicks();
    }
    mode_ = mode;
    replyOk(id);
}

void Player::seek(Id id, std::optional<std::int64_t> targetMs) {
    if (!playbin_ || openRequest_) return replyError(id, Failure::BadRequest);
    if (failed_) return replyError(id, Failure::Playback);
    const std::int64_t length = lengthMs();
    if (targetMs && length > 0 && *targetMs > length) return replyError(id, Failure::OutOfRange);
    if (mode_ == Mode::Play) gst_element_set_state(playbin_, GST_STATE_PAUSED);
    stopTicks();
    mode_ = Mode::Stop;
    if (!targetMs || (length > 0 && *targetMs == length)) {
        // The end needs no decoding: the device stands there until a play
        // moves the pipeline.
        heldPositionMs_ = length;
        atEnd_ = true;
        atFreshStart_ = false;
        return replyOk(id);
    }
    // Right after the preroll the pipeline stands at the start already; a
    // rewind there (a play at the end of a stream whose length is not yet
    // known asks for one) needs no flush and no new preroll.
    if (*targetMs == 0 && atFreshStart_) return replyOk(id);
    if (!moveTo(*targetMs, -1)) return replyError(id, Failure::Playback);
    atFreshStart_ = false;
    lastPositionMs_ = *targetMs;
    heldPositionMs_.reset();
    atEnd_ = false;
    stopAtMs_ = -1;
    seekRequest_ = id;
    seekTimer_ = g_timeout_add(seekSettleMs, &Player::onSeekSettled, this);
}

bool Player::moveTo(std::int64_t startMs, std::int64_t stopMs) {
    if (released_) {
        // Back from READY: the preroll starts at the beginning by itself;
        // anywhere else it must be done before the pipeline can seek.
        released_ = false;
        if (gst_element_set_state(playbin_, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE)
            return false;
        if (startMs == 0 && stopMs < 0) return true;
        if (gst_element_get_state(playbin_, nullptr, nullptr, 2 * GST_SECOND) !=
            GST_STATE_CHANGE_SUCCESS)
            return false;
    }
    const auto flags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
    if (gst_element_seek(playbin_, 1.0, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET,
                         startMs * GST_MSECOND, GST_SEEK_TYPE_SET,
                         stopMs >= 0 ? stopMs * GST_MSECOND : GST_CLOCK_TIME_NONE))
        return true;
    // Some streams cannot seek (RealMedia without an index, for one); their
    // start is reached by reading them again from the beginning.
    if (startMs != 0 || stopMs >= 0) return false;
    GstState state = GST_STATE_PAUSED;
    gst_element_get_state(playbin_, &state, nullptr, 0);
    gst_element_set_state(playbin_, GST_STATE_READY);
    return gst_element_set_state(playbin_, state == GST_STATE_PLAYING
                                               ? GST_STATE_PLAYING
                                               : GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE;
}

gboolean Player::onSeekSettled(gpointer self) {
    auto* player = static_cast<Player*>(self);
    player->seekTimer_ = 0;
    player->answerSeek();
    return G_SOURCE_REMOVE;
}

void Player::answerSeek() {
    if (seekTimer_) g_source_remove(seekTimer_);
    seekTimer_ = 0;
    if (!seekRequest_) return;
    const Id id = *seekRequest_;
    seekRequest_.reset();
    replyOk(id);
}

void Player::status(Id id) {
    if (!playbin_ || openRequest_) return replyError(id, Failure::BadRequest);
    const std::int64_t position = positionMs();
    replyOk(id, std::string(hostproto::modeWord(mode_)) + ' ' + std::to_string(position) + ' ' +
                    std::to_string(lengthMs()));
}

std::int64_t Player::lengthMs() {
    if ((lengthMs_ <= 0 || lengthChanged_) && playbin_) {
        gint64 duration = 0;
        if (gst_element_query_duration(playbin_, GST_FORMAT_TIME, &duration) && duration > 0) {
            lengthMs_ = toMs(duration);
            lengthChanged_ = false;
        }
    }
    return lengthMs_;
}

std::int64_t Player::positionMs() {
    if (heldPositionMs_) return *heldPositionMs_;
    gint64 position = 0;
    if (playbin_ && !seekRequest_ &&
        gst_element_query_position(playbin_, GST_FORMAT_TIME, &position) && position >= 0)
        lastPositionMs_ = toMs(position);
    const std::int64_t length = lengthMs();
    return length > 0 ? std::min(lastPositionMs_, length) : lastPositionMs_;
}

// --- messages of the pipeline ----------------------------------------------

gboolean Player::onBus(GstBus*, GstMessage* message, gpointer self) {
    auto* player = static_cast<Player*>(self);
    // What the pipeline announces while it prerolls (states, streams, tags)
    // is progress; warnings and quality reports are not.
    if (player->openRequest_ &&
        !(GST_MESSAGE_TYPE(message) & (GST_MESSAGE_WARNING | GST_MESSAGE_INFO | GST_MESSAGE_QOS)))
        player->openWatch_.progress();
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR:
        player->onError(message);
        break;
    case GST_MESSAGE_ELEMENT:
        if (const GstStructure* s = gst_message_get_structure(message);
            s && gst_structure_has_name(s, "missing-plugin"))
            player->missingPlugin_ = true;
        break;
    case GST_MESSAGE_ASYNC_DONE:
        if (player->openRequest_)
            player->finishOpen();
        else if (player->seekRequest_)
            player->answerSeek();
        break;
    case GST_MESSAGE_EOS:
        player->onEndOfStream();
        break;
    case GST_MESSAGE_DURATION_CHANGED:
        player->lengthChanged_ = true;
        break;
    default:
        break;
    }
    return G_SOURCE_CONTINUE;
}

void Player::onError(GstMessage* message) {
    GError* error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    const Failure failure = classifyError(error, missingPlugin_);
    g_clear_error(&error);
    if (openRequest_) {
        // A display that cannot show the picture must not fail the open:
        // the picture then goes nowhere and the sound still plays.
        const bool fromVideoSink =
            videoSink_ && GST_MESSAGE_SRC(message) &&
            (GST_MESSAGE_SRC(message) == GST_OBJECT(videoSink_) ||
             gst_object_has_as_ancestor(GST_MESSAGE_SRC(message), GST_OBJECT(videoSink_)));
        if (fromVideoSink && videoToDisplay_) {
            const Id id = *openRequest_;
            teardown();
            openRequest_ = id;
            if (buildPipeline(false)) return startPreroll();
            return failOpen(Failure::NoDecoder);
        }
        return failOpen(failure);
    }
    if (playbin_) fail(Failure::Playback);
}

void Player::fail(Failure failure) {
    if (failed_) return;
    failed_ = true;
    stopTicks();
    mode_ = Mode::Stop;
    if (seekRequest_) {
        const Id id = *seekRequest_;
        seekRequest_.reset();
        replyError(id, failure);
    }
    // The layer ends this host on a failure; the pipeline is left as it is,
    // since tearing a broken one down can hang.
    channel_.send("n fail " + std::string(hostproto::failureWord(failure)));
}

void Player::onEndOfStream() {
    if (mode_ != Mode::Play) return;
    std::int64_t end = 0;
    if (stopAtMs_ >= 0) {
        end = stopAtMs_;
    } else {
        // Where the duration was unknown or short of the truth, the end of
        // the stream decides it: at the end, position and length agree.
        lengthMs_ = std::max(lengthMs(), positionMs());
        lengthChanged_ = false;
        end = lengthMs_;
        atEnd_ = true;
    }
    heldPositionMs_ = end;
    // The pipeline is let go to READY, and its sound server stream with it.
    // Kept paused, a flushed stream would wait for the server's prebuffer
    // (the sink's whole buffer) before it starts again, which a file shorter
    // than the buffer never fills: a later play would stand still at 0.
    gst_element_set_state(playbin_, GST_STATE_READY);
    released_ = true;
    mode_ = Mode::Stop;
    stopTicks();
    channel_.send("n end " + std::to_string(playId_));
}

namespace {
// CPU time this process has used, in milliseconds.
std::int64_t cpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}
} // namespace

void Player::startTicks() {
    tickPositionMs_ = -1;
    tickCpuMs_ = cpuMs();
    stillTicks_ = 0;
    idleStillTicks_ = 0;
    quietOutputTicks_ = 0;
    tickBuffers_ = outputBuffers_.load(std::memory_order_relaxed);
    if (!tickSource_) tickSource_ = g_timeout_add(tickIntervalMs, &Player::onTick, this);
}

void Player::stopTicks() {
    if (tickSource_) g_source_remove(tickSource_);
    tickSource_ = 0;
}

gboolean Player::onTick(gpointer self) {
    auto* player = static_cast<Player*>(self);
    const std::int64_t position = player->positionMs();
    const std::int64_t cpu = cpuMs();
    GstState state = GST_STATE_VOID_PENDING, pending = GST_STATE_VOID_PENDING;
    gst_element_get_state(player->playbin_, &state, &pending, 0);
    const bool running = state == GST_STATE_PLAYING && pending == GST_STATE_VOID_PENDING;
    // Stuck is a position that does not move while the host burns a core;
    // a sound server that is slow to start, or corks the stream, leaves the
    // position still too, but the host idle.
    const bool spinning = cpu - player->tickCpuMs_ >= std::int64_t(tickIntervalMs) * 8 / 10;
    player->stillTicks_ =
        running && spinning && position == player->tickPositionMs_ ? player->stillTicks_ + 1 : 0;
    player->idleStillTicks_ = running && !spinning && position == player->tickPositionMs_
                                  ? player->idleStillTicks_ + 1
                                  : 0;
    player->tickPositionMs_ = position;
    player->tickCpuMs_ = cpu;
    if (player->idleStillTicks_ == idleStillTicksBeforeRestart && !player->hasVideo_ &&
        (player->lengthMs() <= 0 || position < player->lengthMs())) {
        if (player->moveTo(position, player->stopAtMs_)) player->lastPositionMs_ = position;
    }
    // Past the length with nothing reaching the outputs: the stream is over,
    // whatever its timestamps say (a damaged one may promise a packet hours
    // ahead, and the pipeline would wait for it, its clock running on).
    const std::uint64_t buffers = player->outputBuffers_.load(std::memory_order_relaxed);
    player->quietOutputTicks_ =
        running && buffers == player->tickBuffers_ ? player->quietOutputTicks_ + 1 : 0;
    player->tickBuffers_ = buffers;
    gint64 reached = 0;
    if (player->quietOutputTicks_ >= quietEndTicks && player->lengthMs() > 0 &&
        gst_element_query_position(player->playbin_, GST_FORMAT_TIME, &reached) &&
        toMs(reached) >= player->lengthMs()) {
        player->tickSource_ = 0;
        player->onEndOfStream();
        return G_SOURCE_REMOVE;
    }
    if (player->stillTicks_ >= stalledTicks) {
        player->tickSource_ = 0;
        player->fail(Failure::Stalled);
        return G_SOURCE_REMOVE;
    }
    player->channel_.send("n tick " + std::to_string(position));
    return G_SOURCE_CONTINUE;
}

void Player::replyOk(Id id, const std::string& values) {
    channel_.send("r " + std::to_string(id) + " ok" + (values.empty() ? "" : " " + values));
}

void Player::replyError(Id id, Failure failure) {
    channel_.send("r " + std::to_string(id) + " err " +
                  std::string(hostproto::failureWord(failure)));
}
