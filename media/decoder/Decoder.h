// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The media decoder's one job: decode the file it is handed into raw sound
// (S16LE interleaved) and raw pictures (BGRx), and write them, with a few
// facts about the stream, to its channel in the framing of
// protocol/DecodedFrames.h. It runs as fast as the channel takes: a full
// channel (the player paused, or ahead) simply blocks it.

#include "media/protocol/DecodedFrames.h"
#include "media/protocol/HostProtocol.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <mutex>
#include <optional>
#include <string>

class Decoder {
public:
    explicit Decoder(int channel, GMainLoop* loop);
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    bool opened() const { return playbin_ != nullptr; }

    // Prerolls pipelines like an open's on short files of silence (a WAV
    // and a tagged MP3) and drops them. A process's first pipeline costs
    // some 20 ms more than the next (types registered, typefinders run,
    // converters set up), and a decoder's first stream more again: the
    // open would add both to the click's sound.
    static void warmUp();

private:
    static int onReadable(int fd, unsigned condition, void* self);
    bool readCommands();
    void handle(const frames::Frame& frame);
    void open(int file, bool video);
    void seek(const frames::SeekTo& to);
    // Reads the file again from its start; `then` is a seek to make once
    // that has prerolled.
    void restart(const std::optional<frames::SeekTo>& then);
    void sendFlushed();
    void fail(hostproto::Failure failure);

    // Any thread: one whole message at a time.
    void send(const std::string& message);

    GstElement* audioOutput();
    GstElement* pictureOutput();
    static GstFlowReturn onAudio(GstAppSink* sink, gpointer self);
    static GstFlowReturn onPicture(GstAppSink* sink, gpointer self);
    static gboolean onBus(GstBus*, GstMessage* message, gpointer self);
    static void onSourceSetup(GstElement*, GstElement* source, gpointer self);
    static GstPadProbeReturn onSourceData(GstPad*, GstPadProbeInfo* info, gpointer self);
    static gboolean onProgressTick(gpointer self);
    void sendFacts();
    void sendLength();

    int channel_;
    GMainLoop* loop_;
    unsigned source_ = 0;
    frames::FrameReader reader_{frames::FrameReader::Side::FromPlayer};
    std::deque<int> receivedFiles_;
    GstElement* playbin_ = nullptr;
    int file_ = -1;
    bool prerolled_ = false;
    // At the end of the stream; a seek then reads the file afresh.
    bool ended_ = false;
    std::optional<frames::SeekTo> afterRestart_;
    bool missingPlugin_ = false;
    bool failed_ = false;
    guint progressTick_ = 0;

    std::mutex sending_;
    std::optional<frames::AudioFormat> audioSent_;
    std::optional<frames::PictureFormat> pictureSent_;
    std::atomic<std::uint64_t> bytesRead_{0};
    std::atomic<std::uint64_t> emptyReads_{0};
    std::atomic<std::uint64_t> events_{0};
};
