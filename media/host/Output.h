// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The trusted side's pipeline: what the decoder decoded (raw sound and raw
// pictures, already checked against the bounds) goes from an appsrc per
// kind, with timestamps of this side's own making (sample and picture
// counts), through a converter into the sound output and the picture's sink.
// It never sees a byte of the file.

#include "media/protocol/DecodedFrames.h"

#include <cstdint>
#include <gst/gst.h>
#include <optional>
#include <string>

class Output {
public:
    // Takes the (floating) sinks; a branch is made for each one given.
    Output(GstElement* audioSink, GstElement* videoSink);
    ~Output();
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    GstElement* pipeline() const { return pipeline_; }
    bool hasAudio() const { return audio_ != nullptr; }
    bool hasVideo() const { return video_ != nullptr; }

    void setAudioFormat(const frames::AudioFormat& format);
    void setPictureFormat(const frames::PictureFormat& format);
    // Whole sample frames, or one whole picture, of the format set last.
    void pushAudio(std::string samples);
    void pushPicture(std::string picture);
    void endOfStream();

    // Bytes waiting in each branch's source (0 for a branch it lacks).
    std::uint64_t audioQueued() const;
    std::uint64_t picturesQueued() const;
    // Seconds of sound and of pictures waiting in each branch's source.
    double audioQueuedSeconds() const;
    double picturesQueuedSeconds() const;
    // Bytes of one picture as now set.
    std::uint64_t pictureBytes() const;

    // Where the outputs stand, from the start of what was pushed.
    std::optional<std::int64_t> positionMs() const;

private:
    GstElement* pipeline_ = nullptr;
    GstElement* audio_ = nullptr; // appsrc
    GstElement* video_ = nullptr; // appsrc
    std::optional<frames::AudioFormat> audioFormat_;
    std::optional<frames::PictureFormat> pictureFormat_;
    GstClockTime audioTime_ = 0;
    GstClockTime videoTime_ = 0;
};
