// SPDX-License-Identifier: GPL-3.0-or-later
// The one table of the media layer's error codes and their texts.

#include "media/Mci.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// Pairs one error code with its fixed message text.
struct ErrorText {
    MCIERROR code;
    const char* text;
};

// The lookup scans this table from the front, so the order of entries does not matter, and if a
// code appeared twice only its first text would ever be returned.
constexpr ErrorText errorTexts[] = {
    {MCIERR_NONE, "The request was carried out."},
    {MCIERR_INVALID_DEVICE_ID, "No media device is open under this identifier."},
    {MCIERR_UNRECOGNIZED_COMMAND, "The media device does not know this command."},
    {MCIERR_BAD_PARAMETERS, "The parameters do not belong to this command."},
    {MCIERR_FLAGS_NOT_COMPATIBLE, "The request's flags do not fit the command or each other."},
    {MCIERR_MISSING_PARAMETER, "The request lacks a parameter it needs."},
    {MCIERR_UNSUPPORTED_FUNCTION, "The media device cannot do this."},
    {MCIERR_NONAPPLICABLE_FUNCTION, "The request does not apply in the device's present mode."},
    {MCIERR_OUTOFRANGE, "The position lies outside the media."},
    {MCIERR_FILE_NOT_FOUND, "The media file was not found."},
    {MCIERR_FILE_READ, "The media file cannot be read."},
    {MCIERR_INVALID_FILE, "The file is not a media file, or it is damaged."},
    {MCIERR_NO_DECODER, "No installed decoder plays this file's format."},
    {MCIERR_UNKNOWN_DEVICE_TYPE, "No media device handles files of this type."},
    {MCIERR_HOST_NOT_STARTED, "The media host program could not be started."},
    {MCIERR_HOST_DIED, "The media host stopped unexpectedly; the file may be damaged."},
    {MCIERR_TIMEOUT, "The media device did not answer in time; the file may be damaged."},
    {MCIERR_PLAYBACK_FAILED, "Playback failed: the media could not be decoded."},
    {MCIERR_WRONG_THREAD, "The media layer was called from a thread other than its own."},
    {MCIERR_NO_SOUND_OUTPUT, "No sound output can be opened: no sound server answers and no "
                             "sound card can be used."},
};

} // namespace

// Copies the text for error into buffer and always ends it with a terminator. It returns false for
// a null buffer, a zero size or a code not in the table. A text that does not fit is cut short
// rather than refused, and true is still returned.
bool mciGetErrorStringA(MCIERROR error, char* buffer, std::size_t size) {
    if (buffer == nullptr || size == 0) return false;
    // Emptied before the lookup so that an unknown code leaves an empty string behind rather than
    // whatever the buffer held.
    buffer[0] = '\0';
    const auto* found = std::find_if(std::begin(errorTexts), std::end(errorTexts),
                                     [error](const ErrorText& e) { return e.code == error; });
    if (found == std::end(errorTexts)) return false;
    // One byte is kept for the terminator: a 30-character text in a buffer of size 10 copies 9
    // characters and writes the terminator at index 9.
    const std::size_t length = std::min(std::strlen(found->text), size - 1);
    std::memcpy(buffer, found->text, length);
    buffer[length] = '\0';
    return true;
}
