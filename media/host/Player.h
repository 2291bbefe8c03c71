// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One device of the media host, driven by the requests of the protocol and
// answering with replies and notices. The file is decoded by the host's
// decoder process (DecoderProcess), which the host hands the file's
// descriptor; the host checks what comes back (DecodedFrames) and plays it
// (Output). The host itself never parses a byte of the file.

#include "media/host/Channel.h"
#include "media/host/DecoderProcess.h"
#include "media/host/OpenWatch.h"
#include "media/host/Output.h"
#include "media/host/PictureWindow.h"
#include "media/protocol/DecodedFrames.h"
#include "media/protocol/HostProtocol.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <gst/gst.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class Player {
public:
    explicit Player(Channel& channel);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    void handle(std::string_view request);
    // An open came: the host serves that file only.
    bool opened() const { return opened_; }
    // Makes the sound output ahead, connected to the sound server, so that
    // the open only starts its stream.
    void prepareSound();

private:
    using Id = std::uint64_t;
    void open(Id id, const std::string& path, bool withVideo);
    void close(Id id);
    void play(Id id, std::int64_t fromMs, std::int64_t toMs);
    void halt(Id id, hostproto::Mode mode);
    void seek(Id id, std::optional<std::int64_t> targetMs);
    void status(Id id);

    // The decoder and what it sends.
    static int onDecoderReadable(int fd, unsigned condition, void* self);
    bool readDecoder();
    void onFrame(frames::Frame& frame);
    void onDecoderGone();
    void onStreams(const frames::Streams& streams);
    void onDecoderFailure(hostproto::Failure failure);
    void onFlushed();
    void deliver(frames::Frame& frame);
    // Reading waits while the outputs hold enough.
    bool outputsHoldEnough() const;
    void holdReading();
    static gboolean onReadingCheck(gpointer self);
    void watchDecoder();

    bool buildOutput(bool videoToDisplay);
    void dropOutput();
    void teardown();
    void finishOpen();
    bool moveTo(std::int64_t startMs, std::int64_t stopMs);
    void failOpen(hostproto::Failure failure);
    void onError(GstMessage* message);
    void onEndOfStream();
    void fail(hostproto::Failure failure);

    static gboolean onBus(GstBus*, GstMessage* message, gpointer self);
    static gboolean onTick(gpointer self);
    static gboolean onSeekSettled(gpointer self);
    static gboolean onOpenTick(gpointer self);
    static GstPadProbeReturn onOutputEvent(GstPad*, GstPadProbeInfo* info, gpointer self);
    void watchOutput(GstElement* sink);
    static GstBusSyncReply onSyncMessage(GstBus*, GstMessage* message, gpointer self);
    void onWindowClosed();
    void stopOpenWatch();
    void startTicks();
    void stopTicks();
    void answerSeek();

    std::int64_t positionMs();
    std::int64_t lengthMs() const { return lengthMs_; }

    void replyOk(Id id, const std::string& values = {});
    void replyError(Id id, hostproto::Failure failure);

    Channel& channel_;
    DecoderProcess decoder_;
    unsigned decoderSource_ = 0;
    guint readingCheck_ = 0;
    frames::FrameReader reader_{frames::FrameReader::Side::FromDecoder};
    // Decoded data that came before the outputs were made.
    std::deque<frames::Frame> early_;
    std::uint64_t earlyBytes_ = 0;
    // After a seek: what the decoder sends until it says it has flushed is
    // from before the seek.
    bool decoderFlushing_ = false;
    bool decoderEnded_ = false;
    // The decoder failed after what the outputs still play: the play fails
    // when they get there, as a damaged stretch is heard up to the damage.
    bool failureQueued_ = false;
    std::optional<frames::Streams> streams_;
    frames::Progress progress_{};

    std::unique_ptr<Output> output_;
    // The sound output made ahead of the open (held), and whether the
    // outputs use it.
    GstElement* readySound_ = nullptr;
    bool soundMadeAhead_ = false;
    GstElement* videoSink_ = nullptr;
    bool windowedSink_ = false;
    guint busWatch_ = 0;
    guint tickSource_ = 0;
    guint seekTimer_ = 0;
    bool opened_ = false;
    bool hasVideo_ = false;
    bool hasAudio_ = false;
    std::string fileName_;
    bool noSoundOutput_ = false;
    bool withVideo_ = true;
    bool videoToDisplay_ = true;

    std::optional<Id> openRequest_; // open waiting for the outputs to preroll
    // An open of a local file that stops making progress is answered as a
    // damaged file long before the layer's bound.
    OpenWatch openWatch_;
    bool watchOpen_ = false;
    std::int64_t fileSize_ = 0;
    guint openTick_ = 0;
    std::optional<Id> seekRequest_; // seek waiting for the outputs to settle
    bool failed_ = false;
    // On the program's display system: X11's or Wayland's.
    std::unique_ptr<PictureWindow> window_;

    hostproto::Mode mode_ = hostproto::Mode::Stop;
    Id playId_ = 0;
    std::int64_t lengthMs_ = 0;
    std::int64_t lastPositionMs_ = 0;
    // Where the outputs' time 0 stands in the media: the last seek's target.
    std::int64_t baseMs_ = 0;
    // Where the device stands while it is not playing (paused, stopped,
    // at the end): reported as the position.
    std::optional<std::int64_t> heldPositionMs_;
    // The outputs no longer stand where the device does (after the end of
    // the stream, a play's `to`, or a seek to the end): a play moves them.
    bool needsMove_ = false;
    bool atEnd_ = false;
    // Prerolled at the start and not moved since the open.
    bool atFreshStart_ = false;
    std::int64_t stopAtMs_ = -1;
    std::int64_t tickPositionMs_ = -1;
    std::int64_t tickCpuMs_ = 0;
    int stillTicks_ = 0;
    // Buffers that reached the outputs (any thread), as of the last tick.
    std::atomic<std::uint64_t> outputBuffers_{0};
    std::uint64_t tickBuffers_ = 0;
    int quietOutputTicks_ = 0;
};
