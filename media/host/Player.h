// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One device of the media host: a GStreamer playbin on one file, driven by
// the requests of the protocol and answering with replies and notices.

#include "media/host/Channel.h"
#include "media/host/OpenWatch.h"
#include "media/host/PictureWindow.h"
#include "media/protocol/HostProtocol.h"

#include <atomic>
#include <cstdint>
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
    bool opened() const { return !uri_.empty(); }

private:
    using Id = std::uint64_t;
    void open(Id id, const std::string& path, bool withVideo);
    void close(Id id);
    void play(Id id, std::int64_t fromMs, std::int64_t toMs);
    void halt(Id id, hostproto::Mode mode);
    void seek(Id id, std::optional<std::int64_t> targetMs);
    void status(Id id);

    bool buildPipeline(bool videoToDisplay);
    void teardown();
    void startPreroll();
    void finishOpen();
    bool moveTo(std::int64_t startMs, std::int64_t stopMs);
    void failOpen(hostproto::Failure failure);
    void onError(GstMessage* message);
    void onEndOfStream();
    void fail(hostproto::Failure failure);

    static gboolean onBus(GstBus*, GstMessage* message, gpointer self);
    static void onElementSetup(GstElement*, GstElement* element, gpointer);
    static gboolean onTick(gpointer self);
    static gboolean onSeekSettled(gpointer self);
    static gboolean onOpenTick(gpointer self);
    static void onSourceSetup(GstElement*, GstElement* source, gpointer self);
    static void onElementAdded(GstBin*, GstBin*, GstElement*, gpointer self);
    static GstPadProbeReturn onSourceData(GstPad*, GstPadProbeInfo* info, gpointer self);
    static GstPadProbeReturn onOutputEvent(GstPad*, GstPadProbeInfo* info, gpointer self);
    void watchOutput(GstElement* sink);
    static GstPadProbeReturn onPictureEvent(GstPad*, GstPadProbeInfo* info, gpointer self);
    static GstBusSyncReply onSyncMessage(GstBus*, GstMessage* message, gpointer self);
    void onWindowClosed();
    void stopOpenWatch();
    void startTicks();
    void stopTicks();
    void answerSeek();

    std::int64_t positionMs();
    std::int64_t lengthMs();

    void replyOk(Id id, const std::string& values = {});
    void replyError(Id id, hostproto::Failure failure);

    Channel& channel_;
    GstElement* playbin_ = nullptr;
    GstElement* videoSink_ = nullptr;
    bool windowedSink_ = false;
    guint busWatch_ = 0;
    guint tickSource_ = 0;
    guint seekTimer_ = 0;
    bool hasVideo_ = false;
    bool hasAudio_ = false;
    std::string uri_;
    std::string fileName_;
    bool noSoundOutput_ = false;
    bool withVideo_ = true;
    bool videoToDisplay_ = true;

    std::optional<Id> openRequest_; // open waiting for the pipeline to preroll
    // An open of a local file that stops making progress is answered as a
    // damaged file long before the layer's bound.
    OpenWatch openWatch_;
    bool watchOpen_ = false;
    std::int64_t fileSize_ = 0;
    guint openTick_ = 0;
    std::optional<Id> seekRequest_; // seek waiting for the pipeline to settle
    bool missingPlugin_ = false;
    bool failed_ = false;
    // On the program's display system: X11's or Wayland's.
    std::unique_ptr<PictureWindow> window_;

    hostproto::Mode mode_ = hostproto::Mode::Stop;
    Id playId_ = 0;
    std::int64_t lengthMs_ = 0;
    std::int64_t lastPositionMs_ = 0;
    // Where the device stands once the pipeline has run out (end of the media
    // or of a play's `to`): reported as the position, and a play must move
    // the pipeline back there before it can run again.
    std::optional<std::int64_t> heldPositionMs_;
    bool atEnd_ = false;
    // Let go to READY after the end of the stream (see onEndOfStream).
    bool released_ = false;
    // The pipeline announced a new duration; asked again at the next use.
    bool lengthChanged_ = false;
    // Prerolled at the start and not moved since the open.
    bool atFreshStart_ = false;
    std::int64_t stopAtMs_ = -1;
    std::int64_t tickPositionMs_ = -1;
    std::int64_t tickCpuMs_ = 0;
    int stillTicks_ = 0;
    int idleStillTicks_ = 0; // the count stops past the restart, so it restarts once
    // Buffers that reached the outputs (any thread), as of the last tick.
    std::atomic<std::uint64_t> outputBuffers_{0};
    std::uint64_t tickBuffers_ = 0;
    int quietOutputTicks_ = 0;
};
