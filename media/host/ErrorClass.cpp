// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/host/ErrorClass.h"

using hostproto::Failure;

Failure classifyError(const GError* error, bool missingPlugin) {
    // An announced missing plugin outranks whatever the error's own domain and code say.
    if (missingPlugin) return Failure::NoDecoder;
    // `error` is read whenever the flag is false, so it must then be non-null.
    if (error->domain == GST_RESOURCE_ERROR) {
        switch (error->code) {
        case GST_RESOURCE_ERROR_NOT_FOUND:
            return Failure::NotFound;
        case GST_RESOURCE_ERROR_OPEN_READ:
        case GST_RESOURCE_ERROR_READ:
        case GST_RESOURCE_ERROR_NOT_AUTHORIZED:
        case GST_RESOURCE_ERROR_OPEN_READ_WRITE:
            return Failure::CannotRead;
        default:
            return Failure::NotMedia;
        }
    }
    // A missing codec and a core missing-plugin error both mean the same as the flag: no decoder.
    if (error->domain == GST_STREAM_ERROR && error->code == GST_STREAM_ERROR_CODEC_NOT_FOUND)
        return Failure::NoDecoder;
    if (error->domain == GST_CORE_ERROR && error->code == GST_CORE_ERROR_MISSING_PLUGIN)
        return Failure::NoDecoder;
    return Failure::NotMedia;
}
