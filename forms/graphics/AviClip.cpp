// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/graphics/AviClip.h"

#include <QFile>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

// Clips are a few kilobytes; refuse to read anything absurdly large.
constexpr qint64 maxFileBytes = 64 * 1024 * 1024;
// Caps each side, so a row is at most 12288 bytes and a frame at most 50,331,648 bytes.
constexpr int maxFrameSide = 4096;

// Each parse failure is a std::runtime_error whose text starts "AVI: ", so callers catch one type.
[[noreturn]] void fail(const char* reason) {
    throw std::runtime_error(std::string("AVI: ") + reason);
}

// Packs the characters in the order u32 reads them, so fourcc("RIFF") equals u32 of the bytes
// 'R','I','F','F'.
constexpr std::uint32_t fourcc(const char (&s)[5]) {
    return std::uint32_t(std::uint8_t(s[0])) | std::uint32_t(std::uint8_t(s[1])) << 8 |
           std::uint32_t(std::uint8_t(s[2])) << 16 | std::uint32_t(std::uint8_t(s[3])) << 24;
}

// Little-endian reads from a byte span whose bounds the caller has checked.
struct Bytes {
    const unsigned char* data;
    std::size_t size;

    std::uint16_t u16(std::size_t at) const { return std::uint16_t(data[at] | data[at + 1] << 8); }
    std::uint32_t u32(std::size_t at) const {
        return std::uint32_t(data[at]) | std::uint32_t(data[at + 1]) << 8 |
               std::uint32_t(data[at + 2]) << 16 | std::uint32_t(data[at + 3]) << 24;
    }
    // The bits read as two's complement, so 0xFFFFFF88 gives -120.
    std::int32_t i32(std::size_t at) const { return std::int32_t(u32(at)); }
};

struct Chunk {
    std::uint32_t id;
    std::size_t offset; // of the chunk's data
    // The stored size, without the 8-byte header or any pad byte.
    std::size_t size;
};

// Calls visit(chunk) for each chunk in [begin, end). A chunk whose size runs
// past the end is an error; a pad byte after an odd size may be missing at
// the very end, and fewer than 8 trailing bytes are ignored.
template <typename Visit>
void forEachChunk(const Bytes& bytes, std::size_t begin, std::size_t end, Visit visit) {
    std::size_t pos = begin;
    // Callers pass begin no later than end, and the clamp below keeps pos no later than end, so
    // end - pos never wraps.
    while (end - pos >= 8) {
        const Chunk chunk{bytes.u32(pos), pos + 8, bytes.u32(pos + 4)};
        // Compared as a remaining count, so offset + size is never formed and cannot overflow.
        if (chunk.size > end - chunk.offset) fail("chunk runs past its end");
        visit(chunk);
        const std::size_t step = 8 + chunk.size + (chunk.size & 1);
        // Example: a 5-byte chunk at 12 steps 8 + 5 + 1 = 14 to 26; with only 13 bytes left, the
        // missing pad byte just ends the walk.
        pos = step >= end - pos ? end : pos + step;
    }
}

// The list type of a LIST chunk, or 0 for other chunks.
std::uint32_t listType(const Bytes& bytes, const Chunk& chunk) {
    if (chunk.id != fourcc("LIST")) return 0;
    // Requiring the 4-byte type keeps every later offset + 4 inside the chunk.
    if (chunk.size < 4) fail("LIST chunk too short");
    return bytes.u32(chunk.offset);
}

struct Headers {
    // The flags record which chunks were seen, so a missing chunk is not mistaken for zero values.
    bool haveMain = false, haveStreamHeader = false, haveFormat = false;
    std::uint32_t microsecondsPerFrame = 0;
    std::uint32_t streamType = 0, scale = 0, rate = 0;
    std::int32_t width = 0, height = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0;
};

// The first stream's header and format; later streams are not ours.
void readStreamList(const Bytes& bytes, const Chunk& list, Headers& h) {
    forEachChunk(bytes, list.offset + 4, list.offset + list.size, [&](const Chunk& c) {
        if (c.id == fourcc("strh")) {
            // Offsets 0, 20 and 24 hold the stream type, scale and rate; a later strh in the same
            // list overwrites them.
            if (c.size < 48) fail("stream header too short");
            h.haveStreamHeader = true;
            h.streamType = bytes.u32(c.offset);
            h.scale = bytes.u32(c.offset + 20);
            h.rate = bytes.u32(c.offset + 24);
        } else if (c.id == fourcc("strf")) {
            // The format's own size, its first u32, must be at least 40 and fit in the chunk;
            // width, height, bit count and compression are at 4, 8, 14 and 16.
            if (c.size < 40 || bytes.u32(c.offset) < 40 || bytes.u32(c.offset) > c.size)
                fail("stream format too short");
            h.haveFormat = true;
            h.width = bytes.i32(c.offset + 4);
            h.height = bytes.i32(c.offset + 8);
            h.bitCount = bytes.u16(c.offset + 14);
            h.compression = bytes.u32(c.offset + 16);
        }
    });
}

void readHeaderList(const Bytes& bytes, const Chunk& list, Headers& h) {
    bool streamSeen = false;
    forEachChunk(bytes, list.offset + 4, list.offset + list.size, [&](const Chunk& c) {
        if (c.id == fourcc("avih")) {
            if (c.size < 56) fail("main header too short");
            h.haveMain = true;
            h.microsecondsPerFrame = bytes.u32(c.offset);
        } else if (listType(bytes, c) == fourcc("strl") && !streamSeen) {
            // Only the first strl list is read, so later streams cannot overwrite the first
            // stream's fields.
            streamSeen = true;
            readStreamList(bytes, c, h);
        }
    });
}

} // namespace

AviClip AviClip::load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) fail("cannot open the file");
    if (file.size() > maxFileBytes) fail("file too large");
    // Read in pieces: asking QIODevice for the whole limit at once reserves
    // that much memory for a clip of a few kilobytes.
    QByteArray data;
    // Stops once the limit is passed, so a file that grew after the size check stops at most one
    // 64 KiB piece beyond it.
    while (data.size() <= maxFileBytes) {
        const QByteArray piece = file.read(64 * 1024);
        if (piece.isEmpty()) break;
        data += piece;
    }
    // An empty piece comes at end of file as well as on failure; the error state tells them apart.
    if (file.error() != QFileDevice::NoError) fail("cannot read the file");
    if (data.size() > maxFileBytes) fail("file too large");
    return fromData(data);
}

AviClip AviClip::fromData(const QByteArray& data) {
    const Bytes bytes{reinterpret_cast<const unsigned char*>(data.constData()),
                      std::size_t(data.size())};
    if (bytes.size < 12) fail("file too short");
    if (bytes.u32(0) != fourcc("RIFF") || bytes.u32(8) != fourcc("AVI ")) fail("not an AVI file");
    const std::size_t riffSize = bytes.u32(4);
    // riffSize counts from byte 8 and must cover the 4-byte form type; bytes after the RIFF chunk
    // are ignored.
    if (riffSize < 4 || riffSize > bytes.size - 8) fail("file truncated");

    Headers h;
    bool haveHeaders = false;
    Chunk movi{0, 0, 0};
    forEachChunk(bytes, 12, 8 + riffSize, [&](const Chunk& c) {
        const std::uint32_t type = listType(bytes, c);
        if (type == fourcc("hdrl") && !haveHeaders) {
            haveHeaders = true;
            readHeaderList(bytes, c, h);
        } else if (type == fourcc("movi") && movi.id == 0) {
            movi = c;
        }
    });

    if (!h.haveMain) fail("no main header");
    if (!h.haveStreamHeader || !h.haveFormat) fail("no stream header");
    if (h.streamType != fourcc("vids")) fail("first stream is not video");
    // Compression 0 with 24 bits means 3 bytes a pixel in blue, green, red order.
    if (h.compression != 0 || h.bitCount != 24)
        fail("unsupported frame format (only uncompressed 24-bit)");
    // A negative height marks rows stored top-down, so height may be -4096..-1 or 1..4096, width
    // 1..4096.
    if (h.width <= 0 || h.width > maxFrameSide || h.height == 0 || h.height < -maxFrameSide ||
        h.height > maxFrameSide)
        fail("bad frame size");
    if (movi.id == 0) fail("no movie data");

    AviClip clip;
    clip.m_size = QSize(h.width, std::abs(h.height));
    clip.m_microsecondsPerFrame = h.microsecondsPerFrame;
    // With no frame time in the main header, scale / rate seconds per frame is used: scale 1 and
    // rate 15 give 1000000 / 15 = 66666 µs.
    if (clip.m_microsecondsPerFrame == 0 && h.scale != 0 && h.rate != 0) {
        const std::uint64_t us = std::uint64_t(h.scale) * 1000000u / h.rate;
        // Clamped to 32 bits; scale 0xFFFFFFFF with rate 1 would not fit.
        clip.m_microsecondsPerFrame = us > 0xFFFFFFFFu ? 0xFFFFFFFFu : std::uint32_t(us);
    }
    // Also reached when the computed time rounds to 0, as with scale 1 and rate above 1000000.
    if (clip.m_microsecondsPerFrame == 0) fail("no frame rate");

    const int width = clip.m_size.width(), height = clip.m_size.height();
    // Rows are padded to a multiple of 4: width 5 gives 15 bytes, rounded to 16.
    const std::size_t rowBytes = (std::size_t(width) * 3 + 3) & ~std::size_t(3);
    const std::size_t frameBytes = rowBytes * std::size_t(height);
    const bool bottomUp = h.height > 0;

    auto readFrame = [&](const Chunk& c) {
        if (c.size == 0) { // an empty chunk repeats the previous frame
            if (clip.m_frames.empty()) fail("first frame is empty");
            clip.m_frames.push_back(clip.m_frames.back());
            return;
        }
        // A chunk holds exactly one padded frame: 5×2 needs 16 × 2 = 32 bytes, and the chunk
        // bounds check keeps all of them inside the data.
        if (c.size != frameBytes) fail("frame data has the wrong size");
        QImage frame(width, height, QImage::Format_RGB32);
        if (frame.isNull()) fail("out of memory");
        for (int y = 0; y < height; ++y) {
            // Bottom-up data stores the last row first: with height 2, y 0 reads row 1.
            const std::size_t row = std::size_t(bottomUp ? height - 1 - y : y);
            const unsigned char* src = bytes.data + c.offset + row * rowBytes;
            auto* dst = reinterpret_cast<QRgb*>(frame.scanLine(y));
            for (int x = 0; x < width; ++x, src += 3)
                dst[x] = qRgb(src[2], src[1], src[0]);
        }
        clip.m_frames.push_back(std::move(frame));
    };
    // Only chunks with id "00db" or "00dc" are frames; any other chunk is skipped.
    auto isFrame = [](std::uint32_t id) { return id == fourcc("00db") || id == fourcc("00dc"); };

    // Starts past the "movi" type; frames in "rec " lists one level down are read in place, in
    // order.
    forEachChunk(bytes, movi.offset + 4, movi.offset + movi.size, [&](const Chunk& c) {
        if (isFrame(c.id)) {
            readFrame(c);
        } else if (listType(bytes, c) == fourcc("rec ")) {
            forEachChunk(bytes, c.offset + 4, c.offset + c.size, [&](const Chunk& inner) {
                if (isFrame(inner.id)) readFrame(inner);
            });
        }
    });
    if (clip.m_frames.empty()) fail("no frames");
    return clip;
}
