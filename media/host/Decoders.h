// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The plugins the host loads ahead.

// Loads the plugins that most files need, while the host waits for its
// first open.
void loadCommonPlugins();
// One step of getting the host ready for its open, a step a call: first a
// silent preroll and the display sink, then the sound font, then the plugins
// of the offered formats one at a time; false when all is done. Called while
// the host waits for its open, so that the open finds them in memory: loading
// takes long on a busy machine, and an open should not wait for it.
bool preloadNextPlugin();
