// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the host gets ready while it waits for its open.

// Loads the outputs' plugins, while the host waits for its first open.
void loadCommonPlugins();
// Gets the outputs ready for the open, while the host waits for it: a
// silent preroll into the sound output and the display sink found.
void warmUpOutputs();
