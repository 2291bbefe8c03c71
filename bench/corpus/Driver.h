// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The driving side of the corpus run: plays files through the media layer
// the way the player's button bar does, one after another on the same layer
// (so hosts are reused as in the program), and reports each file.

#include "Outcome.h"

namespace corpus {

// How long the driver waits for a play's notice before it closes the file.
constexpr int noticeWaitMs = 5000;

// Reads file paths from standard input, one a line, and writes each file's
// result line to standard output as soon as it is known. Returns at the end
// of the input.
int driveFromStdin();

} // namespace corpus
