// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for the media decoder, for testing the host's side of the
// channel: it sends what a decoder taken over by a damaged file might. The
// case is named in the file `case` beside it (the host starts its decoder
// from its own folder, with an emptied environment). It waits for its file,
// writes the case's messages, then keeps its channel open until the host
// closes it.

#include "media/protocol/DecodedFrames.h"

#include <climits>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using frames::Type;

namespace {

std::string caseName() {
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return {};
    std::string path(self, static_cast<std::size_t>(length));
    std::ifstream file(path.erase(path.rfind('/') + 1) + "case");
    std::string name;
    std::getline(file, name);
    return name;
}

// A header that promises `length` bytes, and `filled` bytes after it.
std::string header(Type type, std::uint32_t length, std::size_t filled = 0) {
    const frames::Header h{static_cast<std::uint32_t>(type), length};
    std::string bytes(sizeof h + filled, '\x5a');
    std::memcpy(bytes.data(), &h, sizeof h);
    return bytes;
}

constexpr frames::AudioFormat sound{44100, 2};
constexpr frames::PictureFormat picture{64, 48, 25, 1, 1, 1};

// Half a second of a loud square wave.
std::string halfSecondOfSound() {
    std::string samples;
    for (std::uint32_t i = 0; i < sound.rate / 2; ++i) {
        const std::int16_t value = (i / 50) % 2 ? 8000 : -8000;
        for (std::uint32_t c = 0; c < sound.channels; ++c)
            samples.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    return frames::encode(Type::Audio, samples.data(), samples.size());
}

// A good start of a file with sound (the open succeeds on it).
std::string goodSound() {
    return frames::encodeValue(Type::AudioFormat, sound) +
           frames::encodeValue(Type::Seekable, std::uint32_t(1)) +
           frames::encodeValue(Type::Length, std::int64_t(5000)) +
           frames::encodeValue(Type::Streams, frames::Streams{1, 0}) + halfSecondOfSound();
}

// A good start of a file with pictures only: half a second of them.
std::string goodPictures() {
    std::string bytes = frames::encodeValue(Type::PictureFormat, picture) +
                        frames::encodeValue(Type::Seekable, std::uint32_t(1)) +
                        frames::encodeValue(Type::Length, std::int64_t(5000)) +
                        frames::encodeValue(Type::Streams, frames::Streams{0, 1});
    const std::string one(std::size_t(picture.width) * picture.height * 4, '\x40');
    for (int i = 0; i < 13; ++i)
        bytes += frames::encode(Type::Picture, one.data(), one.size());
    return bytes;
}

// What the case sends at once, and what it sends a while later (when the
// host has opened on the first and plays).
struct Messages {
    std::string first;
    std::string later = {};
};

// Sound and pictures far apart, as a file interleaved badly sends them (or a
// decoder whose pictures come slower than its sound): 12 s of sound, then 2 s
// of pictures, then the end.
std::string soundBeforePictures() {
    std::string bytes = frames::encodeValue(Type::AudioFormat, sound) +
                        frames::encodeValue(Type::PictureFormat, picture) +
                        frames::encodeValue(Type::Seekable, std::uint32_t(1)) +
                        frames::encodeValue(Type::Length, std::int64_t(12000)) +
                        frames::encodeValue(Type::Streams, frames::Streams{1, 1});
    for (int i = 0; i < 24; ++i)
        bytes += halfSecondOfSound();
    const std::string one(std::size_t(picture.width) * picture.height * 4, '\x40');
    for (int i = 0; i < 50; ++i)
        bytes += frames::encode(Type::Picture, one.data(), one.size());
    return bytes + frames::encode(Type::End);
}

Messages messagesFor(const std::string& name) {
    if (name == "garbage") return {std::string(64, '\x5a')};
    if (name == "rate")
        return {frames::encodeValue(Type::AudioFormat, frames::AudioFormat{1000000, 2})};
    if (name == "channels")
        return {frames::encodeValue(Type::AudioFormat, frames::AudioFormat{44100, 200})};
    if (name == "picture-size")
        return {frames::encodeValue(Type::PictureFormat,
                                    frames::PictureFormat{100000, 100000, 25, 1, 1, 1})};
    // The framing has no word for a compressed format: a format message of
    // another shape (say, one with a codec's name in it) is what one would be.
    if (name == "not-raw") return {header(Type::AudioFormat, 12, 12)};
    if (name == "huge-sound")
        return {frames::encodeValue(Type::AudioFormat, sound) + header(Type::Audio, 0xfffffff0u)};
    if (name == "sound-before-pictures") return {soundBeforePictures()};
    if (name == "late-garbage") return {goodSound(), std::string(64, '\x5a')};
    if (name == "late-rate")
        return {goodSound(), frames::encodeValue(Type::AudioFormat, frames::AudioFormat{0, 2})};
    if (name == "truncated-picture")
        return {goodPictures(), header(Type::Picture, picture.width * picture.height * 4 - 1,
                                       picture.width * picture.height * 4 - 1)};
    if (name == "failure-word")
        return {goodSound(), frames::encodeValue(Type::Failure, std::uint32_t(1000))};
    return {goodSound(), {}};
}

bool sendAll(int channel, const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t put = send(channel, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (put <= 0) return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

// Reads the host's open request, closing the file's descriptor it brings.
bool waitForOpen(int channel) {
    char data[64];
    std::vector<int> files;
    const long got = frames::receiveMessage(channel, data, sizeof data, files);
    for (int fd : files)
        close(fd);
    return got > 0;
}

} // namespace

int main() {
    const int channel = STDIN_FILENO;
    const std::string name = caseName();
    if (!waitForOpen(channel)) return 0;
    if (name == "flood") {
        // Sound, without end and as fast as the channel takes it.
        if (!sendAll(channel, goodSound())) return 0;
        const std::string more = halfSecondOfSound();
        while (sendAll(channel, more)) {
        }
        return 0;
    }
    const Messages messages = messagesFor(name);
    if (!sendAll(channel, messages.first)) return 0;
    if (!messages.later.empty()) {
        sleep(1);
        if (!sendAll(channel, messages.later)) return 0;
    }
    char ignored[256];
    while (read(channel, ignored, sizeof ignored) > 0) {
    }
    return 0;
}
