// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/protocol/HostProtocol.h"

#include <array>
#include <charconv>

namespace hostproto {

namespace {
// The one table behind both directions of the failure words; a Failure without a row here is
// written as "badrequest" and can never be read back, so each new Failure needs its own unique
// word.
constexpr std::array<std::pair<Failure, std::string_view>, 9> failureWords{{
    {Failure::NotFound, "notfound"},
    {Failure::CannotRead, "cannotread"},
    {Failure::NotMedia, "notmedia"},
    {Failure::NoDecoder, "nodecoder"},
    {Failure::Playback, "playback"},
    {Failure::Stalled, "stalled"},
    {Failure::OutOfRange, "outofrange"},
    {Failure::BadRequest, "badrequest"},
    {Failure::NoSound, "nosound"},
}};
// Also searched directly by ownerFromArguments, so the word written by displaySystemWord is
// exactly the one read back.
constexpr std::array<std::pair<DisplaySystem, std::string_view>, 3> systemWords{{
    {DisplaySystem::None, "none"},
    {DisplaySystem::X11, "x11"},
    {DisplaySystem::Wayland, "wayland"},
}};
constexpr std::array<std::pair<Mode, std::string_view>, 3> modeWords{{
    {Mode::Stop, "stop"},
    {Mode::Play, "play"},
    {Mode::Pause, "pause"},
}};
} // namespace

// Linear search over nine rows; a value with no row falls back to "badrequest".
std::string_view failureWord(Failure f) {
    for (const auto& [value, word] : failureWords)
        if (value == f) return word;
    return "badrequest";
}

// Exact, case-sensitive match: "NotFound" or "notfound " give nullopt, and the caller decides what
// an unknown word means.
std::optional<Failure> failureFromWord(std::string_view word) {
    for (const auto& [value, w] : failureWords)
        if (w == word) return value;
    return std::nullopt;
}

// A value with no row falls back to "stop".
std::string_view modeWord(Mode m) {
    for (const auto& [value, word] : modeWords)
        if (value == m) return word;
    return "stop";
}

std::optional<Mode> modeFromWord(std::string_view word) {
    for (const auto& [value, w] : modeWords)
        if (w == word) return value;
    return std::nullopt;
}

std::string_view displaySystemWord(DisplaySystem system) {
    for (const auto& [value, word] : systemWords)
        if (value == system) return word;
    return "none";
}

// system, window, scale in thousandths, application id (hex), pid.
std::vector<std::string> ownerArguments(const PictureOwner& owner) {
    // The scale is rounded to the nearest thousandth, so 1.25 becomes "1250"; ownerFromArguments
    // reads back only 250 to 8000, so a scale outside 0.25 to 8 returns as 1.0. The application id
    // goes hex-encoded so a space in it cannot split the line into extra words.
    return {std::string(displaySystemWord(owner.system)), std::to_string(owner.window),
            std::to_string(static_cast<std::int64_t>(owner.scale * 1000 + 0.5)),
            hexEncode(owner.appId), std::to_string(owner.pid)};
}

PictureOwner ownerFromArguments(const std::vector<std::string_view>& words) {
    PictureOwner owner;
    // A missing word reads as empty, which matches no system word and fails parseNumber, so a
    // short argument list leaves the later fields at their defaults.
    const auto word = [&](std::size_t i) {
        return i < words.size() ? words[i] : std::string_view();
    };
    for (const auto& [value, w] : systemWords)
        if (w == word(0)) owner.system = value;
    // Zero and anything above 32 bits are rejected, so the cast never truncates.
    if (const auto window = parseNumber(word(1)); window && *window > 0 && *window <= 0xffffffff)
        owner.window = static_cast<std::uint32_t>(*window);
    // Thousandths as ownerArguments writes them: "1500" gives 1.5.
    if (const auto scale = parseNumber(word(2)); scale && *scale >= 250 && *scale <= 8000)
        owner.scale = double(*scale) / 1000;
    // Odd length or an uppercase digit makes the decode fail, leaving the id empty.
    owner.appId = hexDecode(word(3)).value_or(std::string());
    if (const auto pid = parseNumber(word(4)); pid && *pid > 0) owner.pid = *pid;
    return owner;
}

// Two lowercase digits per byte, high nibble first: the byte 0x4a becomes "4a".
std::string hexEncode(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 0xf]);
    }
    return out;
}

// Only lowercase digits are taken, matching hexEncode; one bad character rejects the whole string,
// while an empty string decodes to an empty one.
std::optional<std::string> hexDecode(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string out;
    out.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = nibble(hex[i]), low = nibble(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        out.push_back(static_cast<char>(high * 16 + low));
    }
    return out;
}

// Runs of spaces and leading or trailing spaces yield no empty words: "a  b" gives "a" and "b",
// and an empty line gives none. The loop runs to start == size so the last word, which has no
// space after it, is still taken.
std::vector<std::string_view> splitWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t start = 0;
    while (start <= line.size()) {
        const std::size_t end = std::min(line.find(' ', start), line.size());
        if (end > start) words.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

// The whole word must be consumed: "12x", "" and "+1" fail, "-1" passes, and a value beyond int64
// fails with out-of-range.
std::optional<std::int64_t> parseNumber(std::string_view word) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return value;
}

// Growth is unbounded here; the limit is applied only in nextLine, so the caller drains lines
// after each append.
void LineBuffer::append(const char* data, std::size_t size) {
    data_.append(data, size);
}

// The limit is checked only while no newline is buffered; once set, overflowed_ stays true and the
// dropped bytes are lost.
std::optional<std::string> LineBuffer::nextLine() {
    const std::size_t end = data_.find('\n');
    if (end == std::string::npos) {
        if (data_.size() > maxLine) {
            overflowed_ = true;
            data_.clear();
        }
        return std::nullopt;
    }
    std::string line = data_.substr(0, end);
    // The newline is consumed but not returned; a carriage return before it would stay in the
    // line.
    data_.erase(0, end + 1);
    return line;
}

} // namespace hostproto
