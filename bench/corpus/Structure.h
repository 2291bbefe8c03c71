// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A rough map of a media file's structure, enough to damage it where
// parsers look: its chunks (RIFF chunks, ASF objects, RealMedia chunks, MIDI
// chunks, ID3 tags, MPEG audio frames), and the fields that give sizes,
// counts and rates. Unknown data yields an empty map.

#include <QByteArray>
#include <vector>

namespace corpus {

struct Field {
    qsizetype offset;
    int width; // bytes
    bool bigEndian;
};

struct Chunk {
    qsizetype offset;
    qsizetype size;   // the whole chunk, header included
    int depth;        // chunks of the same depth and parent may change places
    qsizetype parent; // offset of the enclosing chunk, -1 at the top
};

struct Structure {
    std::vector<Chunk> chunks;
    std::vector<Field> fields;
};

Structure describe(const QByteArray& bytes);

} // namespace corpus
