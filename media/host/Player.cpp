// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/host/Player.h"

#include "media/host/ErrorClass.h"
#include "media/host/PictureOwner.h"
#include "media/host/Sinks.h"
#include "media/host/VideoWindow.h"
#include "media/host/WaylandWindow.h"

#include <gst/video/videooverlay.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <glib-unix.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using frames::Type;
using hostproto::Failure;
using hostproto::Mode;

namespace {

constexpr guint tickIntervalMs = 500;
// Ticks in a row with the position still and a core busy while the outputs
// play: the decoder is stuck (some damaged MIDI files make the parser spin
// for ever).
constexpr int stalledTicks = 6;
// Ticks in a row, past the length, with no buffer reaching an output: the
// end. Longer than the sound sink's 1 s buffer, which a stream whose length
// was guessed short still plays out after its last buffer came.
constexpr int quietEndTicks = 4;
// A seek that does not settle is answered anyway, so that the request stays
// within the layer's bound; the outputs settle later.
constexpr guint seekSettleMs = 1500;
constexpr guint openTickMs = 100;
// How often a held reading looks whether the outputs want more.
constexpr guint readingCheckMs = 50;
// Decoded data held before the outputs exist, at most.
constexpr std::uint64_t earlyLimit = 64u << 20;
// How far ahead the outputs are fed, and how much they may hold at most.
constexpr double aheadSeconds = 1.0;
constexpr std::uint64_t maxQueuedSoundBytes = 64u << 20;
constexpr std::uint64_t maxQueuedPictureBytes = 128u << 20;
// Bytes read from the decoder in one turn of the main loop, at most.
constexpr std::size_t readPerTurn = 4u << 20;

// CPU time of this process and of the decoder, in milliseconds.
std::int64_t cpuMs(pid_t decoder) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::int64_t ms = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
                      (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
    if (decoder <= 0) return ms;
    char path[64], text[1024];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(decoder));
    if (FILE* file = std::fopen(path, "re")) {
        const std::size_t got = std::fread(text, 1, sizeof text - 1, file);
        std::fclose(file);
        text[got] = '\0';
        // utime and stime are the 12th and 13th fields after the name.
        if (const char* end = std::strrchr(text, ')')) {
            unsigned long long utime = 0, stime = 0;
            if (std::sscanf(end + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu",
                            &utime, &stime) == 2)
                ms += static_cast<std::int64_t>((utime + stime) * 1000 / sysconf(_SC_CLK_TCK));
        }
    }
    return ms;
}

// Whether a message was posted by `element` or by one of its children.
bool comesFrom(GstMessage* message, GstElement* element) {
    GstObject* source = GST_MESSAGE_SRC(message);
    return element && source &&
           (source == GST_OBJECT(element) ||
            gst_object_has_as_ancestor(source, GST_OBJECT(element)));
}

} // namespace

Player::Player(Channel& channel) : channel_(channel) {
    const auto closed = [this] { onWindowClosed(); };
    if (pictureOwner().system == hostproto::DisplaySystem::Wayland)
        window_ = std::make_unique<WaylandWindow>(closed);
    else
        window_ = std::make_unique<VideoWindow>(closed);
    // Started now, so that the open finds it ready and locked down.
    if (decoder_.start()) watchDecoder();
}

Player::~Player() {
    teardown();
    if (readySound_) {
        gst_element_set_state(readySound_, GST_STATE_NULL);
        gst_object_unref(readySound_);
    }
    if (decoderSource_) g_source_remove(decoderSource_);
    if (readingCheck_) g_source_remove(readingCheck_);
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
    if (opened_) return replyError(id, Failure::BadRequest);
    opened_ = true;
    GError* error = nullptr;
    gchar* uri = gst_filename_to_uri(path.c_str(), &error);
    if (!uri) {
        g_clear_error(&error);
        return replyError(id, Failure::NotFound);
    }
    g_free(uri);
    fileName_ = path.substr(path.rfind('/') + 1);
    // The host opens the file; the decoder gets the descriptor only. A
    // FIFO or a device must not hold the open up.
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (file < 0)
        return replyError(id, errno == ENOENT || errno == ENOTDIR ? Failure::NotFound
                                                                  : Failure::CannotRead);
    struct stat info {};
    if (fstat(file, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(file);
        return replyError(id, Failure::CannotRead);
    }
    fcntl(file, F_SETFL, fcntl(file, F_GETFL) & ~O_NONBLOCK);
    withVideo_ = withVideo;
    watchOpen_ = OpenWatch::appliesTo(path, fileSize_);
    openRequest_ = id;
    const bool sent = decoder_.running() && decoder_.sendOpen(file, withVideo);
    ::close(file);
    if (!sent) return failOpen(Failure::NotMedia);
    if (watchOpen_) {
        openWatch_.start(fileSize_, decoder_.pid());
        if (!openTick_) openTick_ = g_timeout_add(openTickMs, &Player::onOpenTick, this);
    }
}

void Player::prepareSound() {
    if (opened_ || readySound_) return;
    readySound_ = makeAudioSink();
    if (readySound_) gst_object_ref_sink(readySound_);
}

bool Player::buildOutput(bool videoToDisplay) {
    videoToDisplay_ = videoToDisplay;
    GstElement* audioSink = nullptr;
    GstElement* heldSound = nullptr;
    soundMadeAhead_ = false;
    if (hasAudio_) {
        soundMadeAhead_ = readySound_ != nullptr;
        heldSound = std::exchange(readySound_, nullptr);
        audioSink = heldSound ? heldSound : makeAudioSink();
        if (audioSink) nameAudioStream(audioSink, fileName_);
        // Without a sound output a picture still shows; sound alone fails the open.
        noSoundOutput_ = audioSink == nullptr;
        if (noSoundOutput_) audioSink = makeSilentSink();
    }
    videoSink_ = hasVideo_ ? makeVideoSink(videoToDisplay) : nullptr;
    windowedSink_ = videoSink_ && drawsIntoHostWindow(videoSink_);
    if (audioSink) watchOutput(audioSink);
    if (videoSink_) watchOutput(videoSink_);
    output_ = std::make_unique<Output>(audioSink, videoSink_);
    // The pipeline holds the sink now.
    if (heldSound) gst_object_unref(heldSound);
    failureQueued_ = false;
    if ((hasAudio_ && !output_->hasAudio()) || (hasVideo_ && !output_->hasVideo())) {
        output_.reset();
        videoSink_ = nullptr;
        return false;
    }
    if (const auto& format = reader_.audioFormat()) output_->setAudioFormat(*format);
    if (const auto& format = reader_.pictureFormat()) output_->setPictureFormat(*format);
    GstBus* bus = gst_element_get_bus(output_->pipeline());
    gst_bus_set_sync_handler(bus, &Player::onSyncMessage, this, nullptr);
    busWatch_ = gst_bus_add_watch(bus, &Player::onBus, this);
    gst_object_unref(bus);
    gst_element_set_state(output_->pipeline(),
                          mode_ == Mode::Play ? GST_STATE_PLAYING : GST_STATE_PAUSED);
    return true;
}

void Player::dropOutput() {
    if (!output_) return;
    if (busWatch_) g_source_remove(busWatch_);
    busWatch_ = 0;
    output_.reset();
    window_->release();
    videoSink_ = nullptr;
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
    // A video sink about to make a window of its own gets the host's.
    if (!gst_is_video_overlay_prepare_window_handle_message(message)) return GST_BUS_PASS;
    GstObject* overlay = GST_MESSAGE_SRC(message);
    if (!player->windowedSink_ || !GST_IS_VIDEO_OVERLAY(overlay) ||
        !player->window_->prepare(GST_VIDEO_OVERLAY(overlay)))
        return GST_BUS_PASS;
    gst_message_unref(message);
    return GST_BUS_DROP;
}

void Player::onWindowClosed() {
    // Closing the picture stops the play where it stands; the file stays
    // open, and the next play shows the window again.
    if (!output_ || (mode_ != Mode::Play && mode_ != Mode::Pause)) return;
    lastPositionMs_ = positionMs();
    heldPositionMs_ = lastPositionMs_;
    if (mode_ == Mode::Play) gst_element_set_state(output_->pipeline(), GST_STATE_PAUSED);
    stopTicks();
    mode_ = Mode::Stop;
    channel_.send("n closed " + std::to_string(lastPositionMs_));
}

void Player::finishOpen() {
    stopOpenWatch();
    mode_ = Mode::Stop;
    atFreshStart_ = true;
    heldPositionMs_ = 0;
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
    // Answer first: the layer ends a host whose open failed anyway.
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
    dropOutput();
    openRequest_.reset();
    seekRequest_.reset();
    failed_ = false;
    mode_ = Mode::Stop;
    lengthMs_ = lastPositionMs_ = 0;
    heldPositionMs_.reset();
    needsMove_ = false;
    atEnd_ = false;
    atFreshStart_ = false;
    stopAtMs_ = -1;
}

// --- what the decoder sends ------------------------------------------------

void Player::watchDecoder() {
    decoderSource_ =
        g_unix_fd_add(decoder_.channel(), static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                      reinterpret_cast<GUnixFDSourceFunc>(&Player::onDecoderReadable), this);
}

int Player::onDecoderReadable(int, unsigned, void* self) {
    auto* player = static_cast<Player*>(self);
    if (player->readDecoder()) {
        if (!player->outputsHoldEnough()) return G_SOURCE_CONTINUE;
        player->decoderSource_ = 0;
        player->holdReading();
        return G_SOURCE_REMOVE;
    }
    player->decoderSource_ = 0;
    player->onDecoderGone();
    return G_SOURCE_REMOVE;
}

bool Player::readDecoder() {
    static thread_local std::string chunk(frames::FrameReader::maxChunk, '\0');
    for (std::size_t total = 0; total < readPerTurn;) {
        const ssize_t got = read(decoder_.channel(), chunk.data(), chunk.size());
        if (got < 0) return errno == EINTR || errno == EAGAIN;
        if (got == 0) return false;
        total += static_cast<std::size_t>(got);
        if (!reader_.append(chunk.data(), static_cast<std::size_t>(got))) return false;
        while (auto frame = reader_.next())
            onFrame(*frame);
        if (reader_.broken()) return false;
        if (outputsHoldEnough()) return true;
    }
    return true;
}

bool Player::outputsHoldEnough() const {
    if (!output_) return earlyBytes_ >= earlyLimit;
    // Reading goes on until each output holds a second ahead (the sound
    // sink plays out of a 1 s buffer, which must not run dry). A stream's
    // sound and pictures do not come evenly (a file interleaved badly,
    // pictures decoded slower than sound on a busy machine): one output
    // waiting for its next piece holds the others up, and they cannot play
    // theirs until it comes, so reading goes on for it, past what the other
    // holds, until that one holds as much as memory allows.
    const std::uint64_t soundBytes = output_->audioQueued(),
                        pictureBytes = output_->picturesQueued();
    if (soundBytes >= maxQueuedSoundBytes ||
        (pictureBytes >= maxQueuedPictureBytes && pictureBytes >= 2 * output_->pictureBytes()))
        return true;
    return (!output_->hasAudio() || output_->audioQueuedSeconds() >= aheadSeconds) &&
           (!output_->hasVideo() || output_->picturesQueuedSeconds() >= aheadSeconds);
}

void Player::holdReading() {
    if (!readingCheck_)
        readingCheck_ = g_timeout_add(readingCheckMs, &Player::onReadingCheck, this);
}

gboolean Player::onReadingCheck(gpointer self) {
    auto* player = static_cast<Player*>(self);
    if (player->outputsHoldEnough()) return G_SOURCE_CONTINUE;
    player->readingCheck_ = 0;
    if (!player->decoderSource_ && player->decoder_.channel() >= 0) player->watchDecoder();
    return G_SOURCE_REMOVE;
}

void Player::onFrame(frames::Frame& frame) {
    switch (frame.type) {
    case Type::Progress: {
        const auto now = frame.as<frames::Progress>();
        if (now.bytes > progress_.bytes) openWatch_.bytesRead(now.bytes - progress_.bytes);
        if (now.emptyReads > progress_.emptyReads)
            openWatch_.emptyReads(now.emptyReads - progress_.emptyReads);
        if (now.events != progress_.events) openWatch_.progress();
        progress_ = now;
        return;
    }
    case Type::Streams:
        if (!streams_) onStreams(frame.as<frames::Streams>());
        return;
    case Type::Length:
        lengthMs_ = std::max<std::int64_t>(0, frame.as<std::int64_t>());
        return;
    case Type::Failure:
        // Damage met before a seek is no fault of the place it moves to: the
        // decoder says it again after the seek's marker if it meets it again.
        if (decoderFlushing_) return;
        return onDecoderFailure(static_cast<Failure>(frame.as<std::uint32_t>()));
    case Type::Flushed:
        return onFlushed();
    case Type::PictureFormat: {
        const auto format = frame.as<frames::PictureFormat>();
        window_->setPictureSize(
            static_cast<int>(std::int64_t(format.width) * format.parN / format.parD),
            static_cast<int>(format.height));
        break;
    }
    default:
        break;
    }
    if (decoderFlushing_) return; // from before the seek
    if (frame.type == Type::End) decoderEnded_ = true;
    if (!output_) {
        earlyBytes_ += frame.payload.size();
        early_.push_back(std::move(frame));
        return;
    }
    deliver(frame);
}

void Player::deliver(frames::Frame& frame) {
    if (failureQueued_) return;
    switch (frame.type) {
    case Type::AudioFormat:
        return output_->setAudioFormat(frame.as<frames::AudioFormat>());
    case Type::PictureFormat:
        return output_->setPictureFormat(frame.as<frames::PictureFormat>());
    case Type::Audio:
        return output_->pushAudio(std::move(frame.payload));
    case Type::Picture:
        return output_->pushPicture(std::move(frame.payload));
    case Type::End:
        return output_->endOfStream();
    default:
        return;
    }
}

void Player::onStreams(const frames::Streams& streams) {
    streams_ = streams;
    if (!openRequest_) return;
    // An audio-only device ignores a picture in its file.
    hasVideo_ = streams.video > 0 && withVideo_;
    hasAudio_ = streams.audio > 0;
    if (!hasVideo_ && !hasAudio_) return failOpen(Failure::NotMedia);
    if (!buildOutput(true)) return failOpen(Failure::NoDecoder);
    if (!hasVideo_ && noSoundOutput_) return failOpen(Failure::NoSound);
    while (!early_.empty()) {
        deliver(early_.front());
        early_.pop_front();
    }
    earlyBytes_ = 0;
}

void Player::onDecoderFailure(Failure failure) {
    if (openRequest_ && !streams_) return failOpen(failure);
    if (output_ && !failureQueued_) {
        failureQueued_ = true;
        output_->endOfStream();
        return;
    }
    if (openRequest_) return failOpen(failure);
    if (opened_) fail(Failure::Playback);
}

void Player::onDecoderGone() {
    decoder_.reportEnd();
    if (openRequest_) return failOpen(Failure::NotMedia);
    // Played to its end, the decoder has nothing more to give; it is needed
    // again only to move.
    if (opened_ && !failed_ && !(decoderEnded_ && mode_ != Mode::Play)) fail(Failure::Playback);
}

void Player::onFlushed() {
    decoderFlushing_ = false;
    decoderEnded_ = false;
}

// --- play, pause, stop, seek, status ---------------------------------------

void Player::play(Id id, std::int64_t fromMs, std::int64_t toMs) {
    if (!output_ && !needsMove_) return replyError(id, Failure::BadRequest);
    if (openRequest_) return replyError(id, Failure::BadRequest);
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
    const bool needSeek = fromMs >= 0 || toMs >= 0 || needsMove_ || stopAtMs_ >= 0;
    if (needSeek) {
        const std::int64_t start = fromMs >= 0 ? fromMs : positionMs();
        if (toMs >= 0 && toMs <= start) {
            heldPositionMs_ = start;
            replyOk(id);
            channel_.send("n end " + std::to_string(id));
            return;
        }
        if (!moveTo(start, toMs)) return replyError(id, Failure::Playback);
        stopAtMs_ = toMs;
    }
    // Resumed, the outputs go on from the samples where they stood.
    if (hasVideo_) window_->show();
    if (gst_element_set_state(output_->pipeline(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return replyError(id, Failure::Playback);
    if (heldPositionMs_) lastPositionMs_ = *heldPositionMs_;
    heldPositionMs_.reset();
    atFreshStart_ = false;
    mode_ = Mode::Play;
    startTicks();
    replyOk(id);
}

void Player::halt(Id id, Mode mode) {
    if (!opened_ || openRequest_) return replyError(id, Failure::BadRequest);
    if (mode_ == Mode::Play) {
        // Pausing the sink corks the sound at once, whatever it has buffered;
        // the decoder then waits on its full channel. The position heard is
        // held, and the next play goes on from the same samples.
        const std::int64_t position = positionMs();
        // Outputs that refuse to pause still play: the request failed.
        if (gst_element_set_state(output_->pipeline(), GST_STATE_PAUSED) ==
            GST_STATE_CHANGE_FAILURE)
            return replyError(id, Failure::Playback);
        lastPositionMs_ = position;
        heldPositionMs_ = position;
        stopTicks();
    }
    mode_ = mode;
    replyOk(id);
}

void Player::seek(Id id, std::optional<std::int64_t> targetMs) {
    if (!opened_ || openRequest_) return replyError(id, Failure::BadRequest);
    if (failed_) return replyError(id, Failure::Playback);
    const std::int64_t length = lengthMs();
    if (targetMs && length > 0 && *targetMs > length) return replyError(id, Failure::OutOfRange);
    if (mode_ == Mode::Play && output_) {
        lastPositionMs_ = positionMs();
        gst_element_set_state(output_->pipeline(), GST_STATE_PAUSED);
    }
    stopTicks();
    mode_ = Mode::Stop;
    if (!targetMs || (length > 0 && *targetMs == length)) {
        // The end needs no decoding: the device stands there until a play
        // moves the outputs.
        heldPositionMs_ = length;
        atEnd_ = true;
        needsMove_ = true;
        atFreshStart_ = false;
        return replyOk(id);
    }
    // Right after the preroll the outputs stand at the start already; a
    // rewind there (a play at the end of a stream whose length is not yet
    // known asks for one) needs no flush and no new preroll.
    if (*targetMs == 0 && atFreshStart_) return replyOk(id);
    if (!moveTo(*targetMs, -1)) return replyError(id, Failure::Playback);
    heldPositionMs_ = *targetMs;
    stopAtMs_ = -1;
    seekRequest_ = id;
    seekTimer_ = g_timeout_add(seekSettleMs, &Player::onSeekSettled, this);
}

bool Player::moveTo(std::int64_t startMs, std::int64_t stopMs) {
    // The decoder goes there and says when what it sends is from there; the
    // outputs start afresh (a new sound stream, too), their time 0 there.
    if (!decoder_.sendSeek(startMs, stopMs)) return false;
    decoderFlushing_ = true;
    dropOutput();
    baseMs_ = startMs;
    lastPositionMs_ = startMs;
    heldPositionMs_ = startMs;
    needsMove_ = false;
    atEnd_ = false;
    atFreshStart_ = false;
    early_.clear();
    earlyBytes_ = 0;
    if (!buildOutput(videoToDisplay_)) return false;
    // Whatever was held up is dropped now: reading goes on.
    if (!decoderSource_ && !readingCheck_ && decoder_.channel() >= 0) watchDecoder();
    return true;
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
    if (!opened_ || openRequest_) return replyError(id, Failure::BadRequest);
    const std::int64_t position = positionMs();
    replyOk(id, std::string(hostproto::modeWord(mode_)) + ' ' + std::to_string(position) + ' ' +
                    std::to_string(lengthMs()));
}

std::int64_t Player::positionMs() {
    if (heldPositionMs_) return *heldPositionMs_;
    if (output_ && !decoderFlushing_)
        if (const auto position = output_->positionMs())
            lastPositionMs_ = std::max(lastPositionMs_, baseMs_ + *position);
    const std::int64_t length = lengthMs();
    return length > 0 ? std::min(lastPositionMs_, length) : lastPositionMs_;
}

// --- messages of the outputs -------------------------------------------------

gboolean Player::onBus(GstBus*, GstMessage* message, gpointer self) {
    auto* player = static_cast<Player*>(self);
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR:
        player->onError(message);
        break;
    case GST_MESSAGE_ASYNC_DONE:
        if (player->openRequest_)
            player->finishOpen();
        else if (player->seekRequest_)
            player->answerSeek();
        break;
    case GST_MESSAGE_EOS:
        if (player->failureQueued_)
            player->fail(Failure::Playback);
        else
            player->onEndOfStream();
        break;
    default:
        break;
    }
    return G_SOURCE_CONTINUE;
}

void Player::onError(GstMessage* message) {
    GError* error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    const Failure failure = classifyError(error, false);
    g_clear_error(&error);
    if (openRequest_) {
        // A sound output made ahead may have lost its server since (the
        // server restarted), which shows as an error of any part of the
        // outputs: the open tries once more with fresh ones.
        if (soundMadeAhead_) {
            if (moveTo(0, -1)) return;
            return failOpen(Failure::NoSound);
        }
        // A display that cannot show the picture must not fail the open:
        // the picture then goes nowhere and the sound still plays.
        if (comesFrom(message, videoSink_) && videoToDisplay_) {
            // What was pushed is lost with the outputs: the decoder goes
            // back to the start.
            videoToDisplay_ = false;
            if (moveTo(0, -1)) return;
            return failOpen(Failure::NoDecoder);
        }
        return failOpen(failure);
    }
    if (output_) fail(Failure::Playback);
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
    // The layer ends this host on a failure; the outputs are left as they are.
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
        end = lengthMs_;
        atEnd_ = true;
    }
    heldPositionMs_ = end;
    // The outputs go, and the sound server's stream with them; a later play
    // moves the decoder and starts them afresh.
    dropOutput();
    needsMove_ = true;
    mode_ = Mode::Stop;
    stopTicks();
    channel_.send("n end " + std::to_string(playId_));
}

void Player::startTicks() {
    tickPositionMs_ = -1;
    tickCpuMs_ = cpuMs(decoder_.pid());
    stillTicks_ = 0;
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
    const std::int64_t cpu = cpuMs(player->decoder_.pid());
    GstState state = GST_STATE_VOID_PENDING, pending = GST_STATE_VOID_PENDING;
    if (player->output_) gst_element_get_state(player->output_->pipeline(), &state, &pending, 0);
    const bool running = state == GST_STATE_PLAYING && pending == GST_STATE_VOID_PENDING;
    // Stuck is a position that does not move while the decoder burns a
    // core; a sound server that is slow to start, or corks the stream,
    // leaves the position still too, but nothing busy.
    const bool spinning = cpu - player->tickCpuMs_ >= std::int64_t(tickIntervalMs) * 8 / 10;
    player->stillTicks_ =
        running && spinning && position == player->tickPositionMs_ ? player->stillTicks_ + 1 : 0;
    player->tickPositionMs_ = position;
    player->tickCpuMs_ = cpu;
    // Past the length with nothing reaching the outputs: the stream is over,
    // whatever its timestamps say (a damaged one may promise a packet hours
    // ahead, and the outputs would wait for it, their clock running on).
    const std::uint64_t buffers = player->outputBuffers_.load(std::memory_order_relaxed);
    player->quietOutputTicks_ =
        running && buffers == player->tickBuffers_ ? player->quietOutputTicks_ + 1 : 0;
    player->tickBuffers_ = buffers;
    const auto reached = player->output_ ? player->output_->positionMs() : std::nullopt;
    if (player->quietOutputTicks_ >= quietEndTicks && player->lengthMs() > 0 && reached &&
        player->baseMs_ + *reached >= player->lengthMs()) {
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
