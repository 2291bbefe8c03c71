// SPDX-License-Identifier: GPL-3.0-or-later
#include "Seeds.h"

#include "tests/media/MediaFixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

namespace corpus {

namespace {

// Writes the low `bytes` bytes of value, most significant first: 60000 in two bytes is 0xEA 0x60.
void appendBigEndian(QByteArray& out, quint32 value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xff));
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // An unreadable file gives empty bytes, which makeSeeds treats as a failed seed.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray encoded(const QString& extension, int ms) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("seed.") + extension);
    // The file is read before the temporary directory and its contents go away at return.
    return dir.isValid() && media_test::makeMedia(path, ms) ? readFile(path) : QByteArray();
}

} // namespace

QByteArray mp3WithTagFile(int ms) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tagged.mp3"));
    // ms/10 buffers of 441 samples, with at least one: 2000 ms gives 200 buffers.
    const QString pipeline =
        QStringLiteral("audiotestsrc num-buffers=%1 samplesperbuffer=441 ! audioconvert ! "
                       "lamemp3enc ! taginject tags=title=Corpus,artist=Lunohrai ! "
                       "id3v2mux")
            .arg(std::max(1, ms / 10));
    return dir.isValid() && media_test::makeWithGstreamer(pipeline, path) ? readFile(path)
                                                                          : QByteArray();
}

QByteArray realAudioV3File(int ms) {
    // The codec's frames: 20 bytes for 160 samples at 8 kHz.
    QTemporaryDir dir;
    const QString frames = dir.filePath(QStringLiteral("frames.144"));
    const QString pipeline = QStringLiteral("audiotestsrc num-buffers=%1 samplesperbuffer=160 ! "
                                            "audio/x-raw,rate=8000,channels=1 ! avenc_real_144")
                                 .arg(std::max(1, ms / 20));
    if (!dir.isValid() || !media_test::makeWithGstreamer(pipeline, frames)) return {};
    // Header after the version: eight unknown bytes, bytes per minute, four
    // more, then title, author, copyright and comment as length-prefixed text.
    QByteArray header(8, '\0');
    appendBigEndian(header, 60000, 2);
    header += QByteArray(4, '\0');
    for (const QByteArray& text :
         {QByteArray("Corpus seed"), QByteArray("Lunohrai"), QByteArray(), QByteArray()}) {
        // One length byte before each text, so each text must stay under 256 bytes. An empty text
        // is a lone zero byte.
        header.append(static_cast<char>(text.size()));
        header += text;
    }
    QByteArray file(".ra\xfd", 4);
    appendBigEndian(file, 3, 2);
    // Magic, version 3, then the header's length in two bytes: 8 + 2 + 4 + 12 + 9 + 1 + 1 = 37.
    appendBigEndian(file, static_cast<quint32>(header.size()), 2);
    return file + header + readFile(frames);
}

QByteArray midiTwoTrackFile(int ms) {
    // A chunk is a four-byte id, the body's length as four big-endian bytes, then the body.
    auto chunk = [](const char* id, const QByteArray& body) {
        QByteArray out(id, 4);
        appendBigEndian(out, static_cast<quint32>(body.size()), 4);
        return out + body;
    };
    // 96 ticks per quarter at 250 ms per quarter: one tick is 1/384 s.
    const quint32 ticks = static_cast<quint32>(ms) * 384 / 1000;
    QByteArray tempo("\x00\xFF\x51\x03\x03\xD0\x90", 7); // 250000 us per quarter
    tempo += QByteArray("\x00\xFF\x2F\x00", 4);
    QByteArray notes("\x00\xC0\x18\x00\x90\x40\x70", 7); // nylon guitar, E4 on
    QByteArray delta;
    // Variable-length quantity built from the low seven bits up, with the high bit set on every
    // byte but the last. 384 gives 0x83 0x00, and 0 gives a single 0x00.
    for (quint32 v = ticks;; v >>= 7) {
        delta.prepend(static_cast<char>((v & 0x7f) | (delta.isEmpty() ? 0 : 0x80)));
        if (v < 0x80) break;
    }
    // The note-off comes after that delta, then the end of the track.
    notes += delta + QByteArray("\x80\x40\x40\x00\xFF\x2F\x00", 7);
    return chunk("MThd", QByteArray("\x00\x01\x00\x02\x00\x60", 6)) + chunk("MTrk", tempo) +
           chunk("MTrk", notes);
}

// A seed whose bytes came out empty is warned about and left out, so there can be fewer than
// eleven seeds. Names are unique but extensions are shared, which mutate's alien filter relies on.
std::vector<Seed> makeSeeds(int ms) {
    std::vector<Seed> seeds;
    auto add = [&seeds](const QString& name, const QString& extension, const QByteArray& bytes) {
        if (bytes.isEmpty())
            qWarning("corpus: could not make the %s seed", qPrintable(name));
        else
            seeds.push_back({name, extension, bytes});
    };
    // The tests' fixtures make these; the Layer I file frame by frame.
    for (const char* ext : {"mp3", "wav", "wma", "avi", "mp2", "mp1"})
        add(QString::fromLatin1(ext), QString::fromLatin1(ext),
            encoded(QString::fromLatin1(ext), ms));
    add(QStringLiteral("mp3-id3"), QStringLiteral("mp3"), mp3WithTagFile(ms));
    add(QStringLiteral("midi"), QStringLiteral("midi"), media_test::midiFile(ms));
    add(QStringLiteral("mid"), QStringLiteral("mid"), midiTwoTrackFile(ms));
    add(QStringLiteral("ra-rmf"), QStringLiteral("ra"), encoded(QStringLiteral("ra"), ms));
    add(QStringLiteral("ra-v3"), QStringLiteral("ra"), realAudioV3File(ms));
    return seeds;
}

} // namespace corpus
