// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a pipeline's error means for the program: one failure of the protocol.

#include "media/protocol/HostProtocol.h"

#include <gst/gst.h>

// `missingPlugin`: the pipeline announced a plugin it lacks before the error.
hostproto::Failure classifyError(const GError* error, bool missingPlugin);
