// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/protocol/DecodedFrames.h"

#include "media/protocol/HostProtocol.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>

namespace frames {

namespace {

// The size a fixed-size message must have; nullopt for those of variable size.
std::optional<std::size_t> fixedSize(Type type) {
    // Audio and Picture have variable lengths, checked in acceptable() against the announced
    // format.
    switch (type) {
    case Type::AudioFormat:
        return sizeof(AudioFormat);
    case Type::PictureFormat:
        return sizeof(PictureFormat);
    case Type::Streams:
        return sizeof(Streams);
    case Type::Length:
        return sizeof(std::int64_t);
    case Type::Seekable:
    case Type::Failure:
    case Type::Open:
        return sizeof(std::uint32_t);
    case Type::End:
    case Type::Flushed:
        return 0;
    case Type::Progress:
        return sizeof(Progress);
    case Type::Seek:
        return sizeof(SeekTo);
    case Type::Audio:
    case Type::Picture:
        break;
    }
    return std::nullopt;
}

bool fromDecoder(Type type) {
    // This relies on the enum's order: every type from AudioFormat through Progress counts as the
    // decoder's.
    return type >= Type::AudioFormat && type <= Type::Progress;
}
bool fromPlayer(Type type) {
    return type == Type::Open || type == Type::Seek;
}

} // namespace

bool validAudioFormat(const AudioFormat& f) {
    return f.rate >= minRate && f.rate <= maxRate && f.channels >= minChannels &&
           f.channels <= maxChannels;
}

bool validPictureFormat(const PictureFormat& f) {
    // fpsNum may be at most 1000 × fpsDen; each aspect term lies in 1..1000; the byte count is
    // taken in size_t.
    return f.width >= 1 && f.width <= maxSide && f.height >= 1 && f.height <= maxSide &&
           f.fpsDen >= 1 && f.fpsNum <= 1000u * f.fpsDen && f.parN >= 1 && f.parD >= 1 &&
           f.parN <= 1000 && f.parD <= 1000 &&
           std::size_t(f.width) * f.height * bytesPerPixel <= maxPictureBytes;
}

std::size_t pictureBytes(const PictureFormat& f) {
    return std::size_t(f.width) * f.height * bytesPerPixel;
}

std::string encode(Type type, const void* payload, std::size_t size) {
    // The header is the struct's memory as it stands, in native byte order, followed by the
    // payload.
    const Header header{static_cast<std::uint32_t>(type), static_cast<std::uint32_t>(size)};
    std::string message(sizeof header + size, '\0');
    std::memcpy(message.data(), &header, sizeof header);
    if (size) std::memcpy(message.data() + sizeof header, payload, size);
    return message;
}

// Short sends are resumed; the descriptor goes only with the first part, so the peer gets it once.
// MSG_NOSIGNAL turns a closed peer into a false return rather than SIGPIPE.
bool sendMessage(int channel, const std::string& message, int descriptor) {
    std::size_t done = 0;
    while (done < message.size()) {
        iovec part{const_cast<char*>(message.data() + done), message.size() - done};
        msghdr header{};
        header.msg_iov = &part;
        header.msg_iovlen = 1;
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
        if (descriptor >= 0 && done == 0) {
            header.msg_control = control;
            header.msg_controllen = sizeof control;
            cmsghdr* c = CMSG_FIRSTHDR(&header);
            c->cmsg_level = SOL_SOCKET;
            c->cmsg_type = SCM_RIGHTS;
            c->cmsg_len = CMSG_LEN(sizeof(int));
            std::memcpy(CMSG_DATA(c), &descriptor, sizeof descriptor);
        }
        const ssize_t put = sendmsg(channel, &header, MSG_NOSIGNAL);
        if (put < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // Zero bytes sent count as failure, so the loop cannot spin on a socket that takes
        // nothing.
        if (put <= 0) return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

// Returns the bytes read, or -1 on error; the descriptors received are appended, with room for
// four in one call, and marked close-on-exec.
long receiveMessage(int channel, char* data, std::size_t size, std::vector<int>& descriptors) {
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 4)];
    iovec part{data, size};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t got = recvmsg(channel, &message, MSG_CMSG_CLOEXEC);
    if (got < 0) return -1;
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
        // The payload length gives the count: a cmsg_len of CMSG_LEN(8) carries two descriptors.
        const std::size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t i = 0; i < count; ++i) {
            int fd = -1;
            std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
            descriptors.push_back(fd);
        }
    }
    return got;
}

FrameReader::FrameReader(Side side) : side_(side) {}

// Judged on the header alone, so a bad type or length fails before its payload is waited for.
bool FrameReader::acceptable(const Header& header) const {
    const Type type = static_cast<Type>(header.type);
    if (side_ == Side::FromDecoder ? !fromDecoder(type) : !fromPlayer(type)) return false;
    if (const auto size = fixedSize(type)) return header.length == *size;
    if (type == Type::Audio) {
        if (!audio_) return false;
        const std::size_t frame = std::size_t(audio_->channels) * bytesPerSample;
        // Audio needs a format first, and a whole number of sample frames within the cap.
        return header.length > 0 && header.length <= maxAudioBytes && header.length % frame == 0;
    }
    // A picture: exactly one of the size announced.
    return picture_ && header.length == pictureBytes(*picture_);
}

bool FrameReader::append(const char* data, std::size_t size) {
    if (broken_) return false;
    // Whatever was handed out goes; the rest moves to the front once the
    // handed-out part is the larger.
    if (start_ > 0 && start_ >= data_.size() / 2) {
        data_.erase(0, start_);
        start_ = 0;
    }
    // One message of the largest allowed size, and what came with it: a
    // peer that sends more without being read is not waited for.
    if (buffered() + size > maxMessage + sizeof(Header) + maxChunk) return fail();
    data_.append(data, size);
    return true;
}

bool FrameReader::fail() {
    // Broken is final: append() and next() refuse from then on.
    broken_ = true;
    data_.clear();
    data_.shrink_to_fit();
    start_ = 0;
    return false;
}

std::optional<Frame> FrameReader::next() {
    if (broken_ || buffered() < sizeof(Header)) return std::nullopt;
    Header header{};
    std::memcpy(&header, data_.data() + start_, sizeof header);
    if (!acceptable(header)) {
        fail();
        return std::nullopt;
    }
    // The payload is still incomplete; start_ stays, so the header is read again next time.
    if (buffered() < sizeof header + header.length) return std::nullopt;
    Frame frame{static_cast<Type>(header.type),
                data_.substr(start_ + sizeof header, header.length)};
    start_ += sizeof header + header.length;
    if (!accept(frame)) {
        fail();
        return std::nullopt;
    }
    return frame;
}

// Format messages update the state that acceptable() uses for later Audio and Picture messages;
// the other types have only their values checked.
bool FrameReader::accept(const Frame& frame) {
    switch (frame.type) {
    case Type::AudioFormat: {
        const auto format = frame.as<AudioFormat>();
        if (!validAudioFormat(format)) return false;
        audio_ = format;
        return true;
    }
    case Type::PictureFormat: {
        const auto format = frame.as<PictureFormat>();
        if (!validPictureFormat(format)) return false;
        picture_ = format;
        return true;
    }
    case Type::Streams: {
        const auto streams = frame.as<Streams>();
        return streams.audio <= 1 && streams.video <= 1;
    }
    case Type::Length:
        return frame.as<std::int64_t>() >= -1;
    case Type::Seekable:
    case Type::Open:
        return frame.as<std::uint32_t>() <= 1;
    case Type::Failure:
        // Failure codes run from 0 to NoSound.
        return frame.as<std::uint32_t>() <= static_cast<std::uint32_t>(hostproto::Failure::NoSound);
    case Type::Seek: {
        const auto seek = frame.as<SeekTo>();
        // A stop of -1 is allowed; a start must not be negative.
        return seek.startMs >= 0 && seek.stopMs >= -1;
    }
    default:
        return true;
    }
}

} // namespace frames
