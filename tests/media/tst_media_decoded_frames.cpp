// SPDX-License-Identifier: GPL-3.0-or-later
// The reader the trusted side puts on the decoder's channel: whole, checked
// messages out of any split of the bytes; anything out of bounds (bad
// framing, formats beyond the bounds, sizes that do not fit the format,
// truncated pictures, a flood) breaks the stream for good, before anything
// of its size is held.

#include "media/protocol/DecodedFrames.h"
#include "media/protocol/HostProtocol.h"

#include <QTest>
#include <cstring>

using frames::FrameReader;
using frames::Type;

namespace {

FrameReader fromDecoder() {
    return FrameReader(FrameReader::Side::FromDecoder);
}

// A header that promises `length` bytes, with those bytes.
std::string message(std::uint32_t type, std::size_t length) {
    const frames::Header header{type, static_cast<std::uint32_t>(length)};
    std::string bytes(sizeof header + length, '\x5a');
    std::memcpy(bytes.data(), &header, sizeof header);
    return bytes;
}

std::string audioFormat(std::uint32_t rate, std::uint32_t channels) {
    return frames::encodeValue(Type::AudioFormat, frames::AudioFormat{rate, channels});
}

std::string pictureFormat(std::uint32_t width, std::uint32_t height) {
    return frames::encodeValue(Type::PictureFormat,
                               frames::PictureFormat{width, height, 25, 1, 1, 1});
}

// Feeds everything, taking messages out as they come; the number taken.
int feed(FrameReader& reader, const std::string& bytes) {
    int taken = 0;
    if (!reader.append(bytes.data(), bytes.size())) return taken;
    while (reader.next())
        ++taken;
    return taken;
}

} // namespace

class MediaDecodedFrames : public QObject {
    Q_OBJECT

private slots:
    // What a decoder sends, split anywhere, comes out whole and checked.
    void wholeMessagesFromAnySplit() {
        const std::int16_t samples[4] = {1, -1, 2, -2};
        std::string stream = audioFormat(44100, 2) + pictureFormat(4, 2) +
                             frames::encodeValue(Type::Streams, frames::Streams{1, 1}) +
                             frames::encodeValue(Type::Length, std::int64_t(1500)) +
                             frames::encode(Type::Audio, samples, sizeof samples) +
                             message(std::uint32_t(Type::Picture), 4 * 2 * 4) +
                             frames::encode(Type::Flushed) + frames::encode(Type::End);
        for (std::size_t step : {std::size_t(1), std::size_t(3), std::size_t(7), stream.size()}) {
            FrameReader reader = fromDecoder();
            std::vector<Type> types;
            for (std::size_t at = 0; at < stream.size(); at += step) {
                QVERIFY(reader.append(stream.data() + at, std::min(step, stream.size() - at)));
                while (auto frame = reader.next()) {
                    types.push_back(frame->type);
                    if (frame->type == Type::Length) QCOMPARE(frame->as<std::int64_t>(), 1500);
                    if (frame->type == Type::Audio)
                        QCOMPARE(std::memcmp(frame->payload.data(), samples, sizeof samples), 0);
                }
            }
            QCOMPARE(types.size(), std::size_t(8));
            QCOMPARE(types.back(), Type::End);
            QVERIFY(!reader.broken());
            QCOMPARE(reader.buffered(), std::size_t(0));
            QCOMPARE(reader.audioFormat()->rate, 44100u);
            QCOMPARE(reader.pictureFormat()->width, 4u);
        }
    }

    void refused_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("bad");
        const auto bytes = [](const std::string& s) { return QByteArray(s.data(), s.size()); };
        const QByteArray formats = bytes(audioFormat(48000, 2) + pictureFormat(64, 48));
        const auto row = [&](const char* tag, const std::string& bad, bool afterFormats = true) {
            QTest::newRow(tag) << (afterFormats ? formats : QByteArray()) << bytes(bad);
        };
        row("unknown type", message(77, 0));
        row("a message of the player's", frames::encodeValue(Type::Open, std::uint32_t(1)));
        row("a fixed-size message of another size", message(std::uint32_t(Type::AudioFormat), 4));
        row("an end with a payload", message(std::uint32_t(Type::End), 1));
        row("rate 0", audioFormat(0, 2));
        row("rate beyond 384 kHz", audioFormat(384001, 2));
        row("no channels", audioFormat(44100, 0));
        row("nine channels", audioFormat(44100, 9));
        row("width 0", pictureFormat(0, 48));
        row("width beyond 8192", pictureFormat(8193, 48));
        row("height beyond 8192", pictureFormat(64, 100000));
        row("a picture larger than any allowed", pictureFormat(8192, 8192));
        row("sound before its format", message(std::uint32_t(Type::Audio), 4), false);
        row("a picture before its format", message(std::uint32_t(Type::Picture), 4), false);
        row("half a sample frame", message(std::uint32_t(Type::Audio), 6));
        row("empty sound", message(std::uint32_t(Type::Audio), 0));
        row("sound beyond the largest message", message(std::uint32_t(Type::Audio), 4u << 20));
        row("a truncated picture", message(std::uint32_t(Type::Picture), 64 * 48 * 4 - 1));
        row("a picture too long", message(std::uint32_t(Type::Picture), 64 * 48 * 4 + 4));
        row("a 4 GiB announcement",
            message(std::uint32_t(Type::Picture), 0).replace(4, 4, "\xff\xff\xff\xff"));
        row("a failure word out of range",
            frames::encodeValue(Type::Failure, std::uint32_t(hostproto::Failure::NoSound) + 1));
        row("two sound streams", frames::encodeValue(Type::Streams, frames::Streams{2, 0}));
        row("a length below -1", frames::encodeValue(Type::Length, std::int64_t(-2)));
        row("seekable 2", frames::encodeValue(Type::Seekable, std::uint32_t(2)));
    }
    void refused() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, bad);
        FrameReader reader = fromDecoder();
        QCOMPARE(feed(reader, before.toStdString()), before.isEmpty() ? 0 : 2);
        QVERIFY(!reader.broken());
        // Only the header is needed to refuse most: the payload may never come.
        feed(reader, bad.toStdString());
        QVERIFY(reader.broken());
        QCOMPARE(reader.buffered(), std::size_t(0));
        // Broken for good: a good message after it is not taken.
        QCOMPARE(feed(reader, frames::encode(Type::End)), 0);
    }

    // A decoder that sends without end, while the reader is not emptied:
    // what it holds stays within one largest message and one read.
    void aFloodIsNotHeld() {
        FrameReader reader = fromDecoder();
        QVERIFY(reader.append(audioFormat(48000, 2).data(), 16));
        QVERIFY(reader.next());
        const std::string chunk(FrameReader::maxChunk, '\0');
        std::size_t sent = 0;
        while (reader.append(chunk.data(), chunk.size()) && sent < 2 * frames::maxMessage)
            sent += chunk.size();
        QVERIFY(reader.broken());
        QVERIFY(sent <= frames::maxMessage + FrameReader::maxChunk);
        QCOMPARE(reader.buffered(), std::size_t(0));
    }

    // Many small messages, each taken out: the buffer does not grow with them.
    void manyMessagesDoNotGrowIt() {
        FrameReader reader = fromDecoder();
        QCOMPARE(feed(reader, audioFormat(8000, 1)), 1);
        const std::int16_t sample = 7;
        const std::string one = frames::encode(Type::Audio, &sample, sizeof sample);
        std::string batch;
        for (int i = 0; i < 1000; ++i)
            batch += one;
        for (int round = 0; round < 200; ++round)
            QCOMPARE(feed(reader, batch), 1000);
        QCOMPARE(reader.buffered(), std::size_t(0));
    }

    // The decoder's side: only the player's two commands, checked.
    void theDecoderTakesOnlyCommands() {
        FrameReader reader(FrameReader::Side::FromPlayer);
        QCOMPARE(feed(reader, frames::encodeValue(Type::Open, std::uint32_t(1))), 1);
        QCOMPARE(feed(reader, frames::encodeValue(Type::Seek, frames::SeekTo{1000, -1})), 1);
        QCOMPARE(feed(reader, frames::encodeValue(Type::Seek, frames::SeekTo{-5, -1})), 0);
        QVERIFY(reader.broken());
        FrameReader other(FrameReader::Side::FromPlayer);
        QCOMPARE(feed(other, frames::encode(Type::End)), 0);
        QVERIFY(other.broken());
    }
};

QTEST_GUILESS_MAIN(MediaDecodedFrames)
#include "tst_media_decoded_frames.moc"
