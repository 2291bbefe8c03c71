// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/DeviceTypes.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

// One entry of the extension table: the extension in lower case without its dot, and the device
// type that opens it. deviceForFile takes the first entry that matches exactly.
struct Claim {
    std::string_view extension;
    MciDeviceType type;
};

// The general device's list names the formats GStreamer's installed plugins
// play; other extensions still get a try (see DeviceChoice::claimed).
constexpr std::array claims{
    Claim{"wav", MCI_DEVTYPE_WAVEFORM_AUDIO}, Claim{"mid", MCI_DEVTYPE_SEQUENCER},
    Claim{"midi", MCI_DEVTYPE_SEQUENCER},     Claim{"rmi", MCI_DEVTYPE_SEQUENCER},
    Claim{"avi", MCI_DEVTYPE_AVI_VIDEO},      Claim{"mp3", MCI_DEVTYPE_GENERAL},
    Claim{"mp2", MCI_DEVTYPE_GENERAL},        Claim{"mp1", MCI_DEVTYPE_GENERAL},
    Claim{"mpa", MCI_DEVTYPE_GENERAL},        Claim{"mpga", MCI_DEVTYPE_GENERAL},
    Claim{"wma", MCI_DEVTYPE_GENERAL},        Claim{"wmv", MCI_DEVTYPE_GENERAL},
    Claim{"asf", MCI_DEVTYPE_GENERAL},        Claim{"ra", MCI_DEVTYPE_GENERAL},
    Claim{"rm", MCI_DEVTYPE_GENERAL},         Claim{"rmvb", MCI_DEVTYPE_GENERAL},
    Claim{"flac", MCI_DEVTYPE_GENERAL},       Claim{"ogg", MCI_DEVTYPE_GENERAL},
    Claim{"oga", MCI_DEVTYPE_GENERAL},        Claim{"ogv", MCI_DEVTYPE_GENERAL},
    Claim{"opus", MCI_DEVTYPE_GENERAL},       Claim{"spx", MCI_DEVTYPE_GENERAL},
    Claim{"m4a", MCI_DEVTYPE_GENERAL},        Claim{"m4b", MCI_DEVTYPE_GENERAL},
    Claim{"aac", MCI_DEVTYPE_GENERAL},        Claim{"ac3", MCI_DEVTYPE_GENERAL},
    Claim{"mp4", MCI_DEVTYPE_GENERAL},        Claim{"m4v", MCI_DEVTYPE_GENERAL},
    Claim{"mov", MCI_DEVTYPE_GENERAL},        Claim{"3gp", MCI_DEVTYPE_GENERAL},
    Claim{"mkv", MCI_DEVTYPE_GENERAL},        Claim{"mka", MCI_DEVTYPE_GENERAL},
    Claim{"webm", MCI_DEVTYPE_GENERAL},       Claim{"mpg", MCI_DEVTYPE_GENERAL},
    Claim{"mpeg", MCI_DEVTYPE_GENERAL},       Claim{"vob", MCI_DEVTYPE_GENERAL},
    Claim{"ts", MCI_DEVTYPE_GENERAL},         Claim{"flv", MCI_DEVTYPE_GENERAL},
    Claim{"aif", MCI_DEVTYPE_GENERAL},        Claim{"aiff", MCI_DEVTYPE_GENERAL},
    Claim{"au", MCI_DEVTYPE_GENERAL},         Claim{"snd", MCI_DEVTYPE_GENERAL},
    Claim{"wv", MCI_DEVTYPE_GENERAL},         Claim{"ape", MCI_DEVTYPE_GENERAL},
    Claim{"amr", MCI_DEVTYPE_GENERAL},        Claim{"mod", MCI_DEVTYPE_GENERAL},
};

// A device name accepted for MCI_OPEN_TYPE; deviceTypeNamed compares it after lowering the given
// name, so "WaveAudio" matches too.
struct Name {
    std::string_view name;
    MciDeviceType type;
};
constexpr std::array names{
    Name{"waveaudio", MCI_DEVTYPE_WAVEFORM_AUDIO},
    Name{"sequencer", MCI_DEVTYPE_SEQUENCER},
    Name{"avivideo", MCI_DEVTYPE_AVI_VIDEO},
    Name{"mpegvideo", MCI_DEVTYPE_GENERAL},
};

// Lowers only the ASCII letters A to Z, reading each byte as unsigned; every other byte, those of
// UTF-8 sequences included, passes unchanged, so an extension with non-ASCII letters matches no
// entry.
std::string lowerAscii(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) {
        return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c);
    });
    return lower;
}

} // namespace

DeviceChoice deviceForFile(std::string_view path) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name;
    // "/music/Song.MP3" gives "Song.MP3".
    const std::string_view name = path.substr(path.rfind('/') + 1);
    const std::size_t dot = name.rfind('.');
    // A name with no dot, or one whose only dot is its first character (".hidden"), has no
    // extension: the general device, unclaimed.
    if (dot == std::string_view::npos || dot == 0) return {MCI_DEVTYPE_GENERAL, false};
    // "Song.MP3" gives "mp3", claimed by the general device; "a.tar.gz" gives "gz", in no entry,
    // so it is the general device unclaimed; "a." gives an empty extension, which matches nothing.
    const std::string extension = lowerAscii(name.substr(dot + 1));
    for (const auto& claim : claims)
        if (claim.extension == extension) return {claim.type, true};
    return {MCI_DEVTYPE_GENERAL, false};
}

// Only the four names of the table are known; any other name, the empty one included, gives
// nullopt.
std::optional<MciDeviceType> deviceTypeNamed(std::string_view name) {
    const std::string lower = lowerAscii(name);
    for (const auto& entry : names)
        if (entry.name == lower) return entry.type;
    return std::nullopt;
}

// The general device counts because its formats include video containers; waveform audio and
// sequencer devices never show a picture.
bool deviceShowsVideo(MciDeviceType type) {
    return type == MCI_DEVTYPE_AVI_VIDEO || type == MCI_DEVTYPE_GENERAL;
}
