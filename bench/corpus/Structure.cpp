// SPDX-License-Identifier: GPL-3.0-or-later
#include "Structure.h"

#include <QtEndian>

namespace corpus {

namespace {

// These readers take an unchecked offset, so each caller makes sure the bytes exist first: the
// walkers test `at + n <= end`, and `realAudio` relies on `describe` passing it at least 16 bytes.
quint32 le32(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint32>(b.constData() + at);
}
quint64 le64(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint64>(b.constData() + at);
}
quint32 be32(const QByteArray& b, qsizetype at) {
    return qFromBigEndian<quint32>(b.constData() + at);
}
quint16 be16(const QByteArray& b, qsizetype at) {
    return qFromBigEndian<quint16>(b.constData() + at);
}

// Marks the first fields of a header-like body as structural: these hold
// sizes, counts, rates and lengths in every format handled here.
void headerFields(Structure& s, qsizetype from, qsizetype end, int width, bool bigEndian,
                  qsizetype span = 64) {
    // The span caps the fields at 64 bytes of body by default, and a trailing piece narrower than
    // `width` is skipped; with from=100, end=130, width=4 the fields sit at 100, 104, …, 124,
    // which makes seven of them.
    for (qsizetype at = from; at + width <= std::min(end, from + span); at += width)
        s.fields.push_back({at, width, bigEndian});
}

void riff(const QByteArray& b, qsizetype from, qsizetype end, int depth, qsizetype parent,
          Structure& s) {
    // Each chunk is a 4-byte id and a 4-byte little-endian size, then a body padded to an even
    // length; `whole` is never below 8 here, so the loop always advances.
    for (qsizetype at = from; at + 8 <= end;) {
        const qsizetype size = le32(b, at + 4);
        // A size of 5 gives 8+5+1 = 14 bytes; a damaged size is clamped to the bytes left in the
        // range, so no chunk reaches past its parent.
        const qsizetype whole = std::min<qsizetype>(8 + size + (size & 1), end - at);
        s.chunks.push_back({at, whole, depth, parent});
        s.fields.push_back({at + 4, 4, false});
        const QByteArray id = b.mid(at, 4);
        // List-like chunks hold children after a 4-byte form type, so they start at +12, one level
        // deeper, with this chunk as parent; "fmt " bodies are read as 2-byte fields, the others
        // as 4-byte fields.
        if (id == "LIST" || id == "RIFF")
            riff(b, at + 12, at + whole, depth + 1, at, s);
        else if (id == "fmt " || id == "avih" || id == "strh" || id == "strf")
            headerFields(s, at + 8, at + whole, id == "fmt " ? 2 : 4, false);
        at += whole;
    }
}

void asf(const QByteArray& b, qsizetype from, qsizetype end, int depth, qsizetype parent,
         Structure& s) {
    // Compared only at depth 0, against the start of each top-level object's 16-byte GUID.
    static const QByteArray header("\x30\x26\xB2\x75\x8E\x66\xCF\x11", 8);
    for (qsizetype at = from; at + 24 <= end;) {
        const quint64 size = le64(b, at + 16);
        // A size below the 24-byte object header, or beyond the bytes left, takes the rest of the
        // range instead, so the loop always moves forward.
        const qsizetype whole = size < 24 || size > quint64(end - at) ? end - at : qsizetype(size);
        s.chunks.push_back({at, whole, depth, parent});
        s.fields.push_back({at + 16, 8, false});
        if (depth == 0 && b.mid(at, 8) == header) {
            // Children begin at +30, past the 4-byte count and two more bytes.
            s.fields.push_back({at + 24, 4, false}); // count of objects inside
            asf(b, at + 30, at + whole, 1, at, s);
        } else if (depth == 1) {
            // Only the direct children of the header object get their bodies split into fields.
            headerFields(s, at + 24, at + whole, 4, false);
        }
        at += whole;
    }
}

// RealMedia chunks are flat, with a 10-byte header: a 4-byte id, a 4-byte big-endian size and two
// more bytes; a size under 10 or past the end takes the rest of the file.
void realMedia(const QByteArray& b, Structure& s) {
    for (qsizetype at = 0; at + 10 <= b.size();) {
        const qsizetype size = be32(b, at + 4);
        const qsizetype whole = size < 10 || size > b.size() - at ? b.size() - at : size;
        s.chunks.push_back({at, whole, 0, -1});
        s.fields.push_back({at + 4, 4, true});
        const QByteArray id = b.mid(at, 4);
        if (id == "PROP" || id == "MDPR" || id == ".RMF" || id == "DATA")
            headerFields(s, at + 10, at + whole, id == "MDPR" ? 2 : 4, true);
        at += whole;
    }
}

// MIDI chunks have an 8-byte header and no padding; only the "MThd" body is split into 2-byte
// fields.
void midi(const QByteArray& b, Structure& s) {
    for (qsizetype at = 0; at + 8 <= b.size();) {
        const qsizetype size = be32(b, at + 4);
        const qsizetype whole = std::min<qsizetype>(8 + size, b.size() - at);
        s.chunks.push_back({at, whole, 0, -1});
        s.fields.push_back({at + 4, 4, true});
        if (b.mid(at, 4) == "MThd") headerFields(s, at + 8, at + whole, 2, true);
        at += whole;
    }
}

// The big-endian 16-bit value at offset 6 counts the header bytes after the first 8. With 200
// bytes and a value of 50, the header chunk is 0–58, fields run at 4, 6, …, 18 (span 16), and
// 20-byte chunks start at 58, 78, …, 198, the last holding 2 bytes.
void realAudio(const QByteArray& b, Structure& s) {
    const qsizetype dataStart = std::min<qsizetype>(8 + be16(b, 6), b.size());
    s.chunks.push_back({0, dataStart, 0, -1});
    headerFields(s, 4, dataStart, 2, true, 16);
    for (qsizetype at = dataStart; at < b.size(); at += 20)
        s.chunks.push_back({at, std::min<qsizetype>(20, b.size() - at), 0, -1});
}

// Length of an MPEG audio frame starting at `at`, 0 when no frame starts there.
qsizetype mpegFrame(const QByteArray& b, qsizetype at) {
    // A frame needs the 11 sync bits set; only MPEG-1 (version bits 3) with a valid layer,
    // bit-rate index and sample-rate index is accepted, so anything else ends the walk.
    if (at + 4 > b.size()) return 0;
    const auto* h = reinterpret_cast<const quint8*>(b.constData() + at);
    if (h[0] != 0xff || (h[1] & 0xe0) != 0xe0) return 0;
    const int version = (h[1] >> 3) & 3, layer = (h[1] >> 1) & 3;
    const int bitrateIndex = h[2] >> 4, rateIndex = (h[2] >> 2) & 3, padding = (h[2] >> 1) & 1;
    if (version != 3 || layer == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return 0;
    static const int rates[] = {44100, 48000, 32000};
    static const int kbits[3][15] = {
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},     // Layer III
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},    // Layer II
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448}, // Layer I
    };
    const int bitrate = kbits[layer - 1][bitrateIndex] * 1000, rate = rates[rateIndex];
    return layer == 3 ? (12 * bitrate / rate + padding) * 4 : 144 * bitrate / rate + padding;
}

// Frames are walked back to back, and the walk stops at the first offset without a valid header,
// so junk after the audio, or damage inside it, stays unmapped.
void mpegAudio(const QByteArray& b, qsizetype from, Structure& s) {
    for (qsizetype at = from; at < b.size();) {
        const qsizetype length = mpegFrame(b, at);
        if (length <= 0) break;
        const qsizetype whole = std::min(length, b.size() - at);
        s.chunks.push_back({at, whole, 0, -1});
        s.fields.push_back({at + 1, 1, true}); // version, layer, CRC
        s.fields.push_back({at + 2, 1, true}); // bit rate, sample rate, padding
        at += whole;
    }
}

} // namespace

// Under 16 bytes nothing is mapped; otherwise the leading bytes pick the walker, and unrecognised
// data is tried as bare MPEG audio, which maps nothing when no frame starts at offset 0.
Structure describe(const QByteArray& b) {
    Structure s;
    if (b.size() < 16) return s;
    if (b.startsWith("RIFF")) {
        riff(b, 0, b.size(), 0, -1, s);
    } else if (b.startsWith(QByteArray("\x30\x26\xB2\x75", 4))) {
        asf(b, 0, b.size(), 0, -1, s);
    } else if (b.startsWith(".RMF")) {
        realMedia(b, s);
    } else if (b.startsWith(".ra\xfd")) {
        realAudio(b, s);
    } else if (b.startsWith("MThd")) {
        midi(b, s);
    } else if (b.startsWith("ID3")) {
        // The tag's size is four 7-bit bytes; its frames follow the header.
        const auto* h = reinterpret_cast<const quint8*>(b.constData());
        // The stored size leaves out the 10-byte tag header; bytes 00 00 02 01 give (2<<7 | 1) +
        // 10 = 267.
        const qsizetype size =
            10 + ((h[6] & 0x7f) << 21 | (h[7] & 0x7f) << 14 | (h[8] & 0x7f) << 7 | (h[9] & 0x7f));
        const qsizetype tagEnd = std::min(size, b.size());
        s.chunks.push_back({0, tagEnd, 0, -1});
        s.fields.push_back({6, 4, true});
        // Each frame has a 10-byte header whose size is a plain big-endian 32-bit value; a zero
        // byte where an id would start ends the walk, since padding follows.
        for (qsizetype at = 10; at + 10 <= tagEnd && b[at] != '\0';) {
            s.fields.push_back({at + 4, 4, true});
            at += 10 + be32(b, at + 4);
        }
        // The audio frames are looked for right after the tag, even when the tag size was clamped
        // to the file's end.
        mpegAudio(b, tagEnd, s);
    } else {
        mpegAudio(b, 0, s);
    }
    return s;
}

} // namespace corpus
