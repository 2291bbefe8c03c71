// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the program told this host about its windows (on the command line):
// the display system the picture goes to, the window it belongs to, the
// desktop's scale and the program's application id.

#include "media/protocol/HostProtocol.h"

// Reads the program's words after the parent's process id; called once at start.
void takePictureOwner(int argc, char** argv);
const hostproto::PictureOwner& pictureOwner();
