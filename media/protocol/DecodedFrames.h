// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The binary framing between the media decoder (untrusted: it parses the
// file) and the side that plays what it decoded (trusted: it never sees a
// byte of the file). Every message is a fixed header, {type u32, length u32}
// in the machine's byte order, then `length` bytes of payload.
//
// Decoder -> player: only decoded, raw data and a few fixed-size facts.
//   AudioFormat   {rate u32, channels u32}      samples are S16LE interleaved
//   PictureFormat {width u32, height u32, fpsNum u32, fpsDen u32, parN u32, parD u32}
//                                               pictures are BGRx, rows unpadded
//   Streams       {audio u32, video u32}        the preroll is done: what the file holds (0|1)
//   Length        {ms i64}                      -1: not known (yet)
//   Seekable      {yes u32}
//   Audio         whole sample frames of the last AudioFormat
//   Picture       exactly one picture of the last PictureFormat
//   End           {}                            the stream ran out
//   Failure       {word u32}                    a hostproto::Failure
//   Flushed       {}                            what follows is from the last seek on
//   Progress      {bytes u64, emptyReads u64, events u64}
//                                               reads of the file and pipeline events so far
// Player -> decoder:
//   Open          {video u32}                   with the file's descriptor (SCM_RIGHTS)
//   Seek          {startMs i64, stopMs i64}     stopMs -1: to the end
//
// Each side checks what it reads against the bounds below before it
// allocates anything; anything else (an unknown type, a size that does not
// fit the type or the format, a picture before its format) is a broken peer.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace frames {

enum class Type : std::uint32_t {
    AudioFormat = 1,
    PictureFormat,
    Streams,
    Length,
    Seekable,
    Audio,
    Picture,
    End,
    Failure,
    Flushed,
    Progress,
    Open = 100,
    Seek,
};

struct Header {
    std::uint32_t type;
    std::uint32_t length;
};
static_assert(sizeof(Header) == 8);

struct AudioFormat {
    std::uint32_t rate;
    std::uint32_t channels;
};
struct PictureFormat {
    std::uint32_t width, height, fpsNum, fpsDen, parN, parD;
};
struct Streams {
    std::uint32_t audio, video;
};
struct Progress {
    std::uint64_t bytes, emptyReads, events;
};
struct SeekTo {
    std::int64_t startMs, stopMs;
};

// Bounds of what a player accepts.
inline constexpr std::uint32_t minRate = 1, maxRate = 384000;
inline constexpr std::uint32_t minChannels = 1, maxChannels = 8;
inline constexpr std::uint32_t maxSide = 8192;
inline constexpr std::uint32_t bytesPerPixel = 4;  // BGRx
inline constexpr std::uint32_t bytesPerSample = 2; // S16LE
inline constexpr std::size_t maxPictureBytes = 128u << 20;
inline constexpr std::size_t maxAudioBytes = 1u << 20;
// A whole message never exceeds this (a picture of the largest size).
inline constexpr std::size_t maxMessage = maxPictureBytes;

// Makes one message.
std::string encode(Type type, const void* payload = nullptr, std::size_t size = 0);
template <class T> std::string encodeValue(Type type, const T& value) {
    return encode(type, &value, sizeof value);
}

// Writes one message whole to a blocking or non-blocking socket, with a
// descriptor (SCM_RIGHTS) when one is given; false when the peer is gone.
bool sendMessage(int channel, const std::string& message, int descriptor = -1);

// Reads what the socket holds, up to `size` bytes, and appends the
// descriptors that came with it (close-on-exec) to `descriptors`. As read(2):
// the bytes read, 0 at the peer's end, -1 on an error.
long receiveMessage(int channel, char* data, std::size_t size, std::vector<int>& descriptors);

// One checked message.
struct Frame {
    Type type;
    std::string payload;
    template <class T> T as() const {
        T value{};
        if (payload.size() == sizeof value) __builtin_memcpy(&value, payload.data(), sizeof value);
        return value;
    }
};

// Collects bytes from the decoder and hands out checked messages. The first
// message out of bounds breaks the reader for good: it holds nothing more
// than one message of an allowed size at any time.
class FrameReader {
public:
    // Which end's messages the reader takes.
    enum class Side { FromDecoder, FromPlayer };
    // The most bytes handed to append() in one go.
    static constexpr std::size_t maxChunk = 256 * 1024;
    explicit FrameReader(Side side);

    // Takes bytes; false once the stream is broken. The caller takes every
    // message out with next() before it appends again.
    bool append(const char* data, std::size_t size);
    std::optional<Frame> next();
    bool broken() const { return broken_; }
    // Bytes held that are not handed out yet.
    std::size_t buffered() const { return data_.size() - start_; }
    // The formats in force, for the player's use.
    const std::optional<AudioFormat>& audioFormat() const { return audio_; }
    const std::optional<PictureFormat>& pictureFormat() const { return picture_; }

private:
    bool acceptable(const Header& header) const;
    bool accept(const Frame& frame);
    bool fail();

    Side side_;
    std::string data_;
    std::size_t start_ = 0;
    bool broken_ = false;
    std::optional<AudioFormat> audio_;
    std::optional<PictureFormat> picture_;
};

// The checks, one by one (also for the decoder's own output).
bool validAudioFormat(const AudioFormat& format);
bool validPictureFormat(const PictureFormat& format);
std::size_t pictureBytes(const PictureFormat& format);

} // namespace frames
