// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Choices among GStreamer's decoders made for this host only, and the plugins
// it loads ahead.

// MPEG audio (layers 1 to 3) goes to mpg123 rather than libav: both rank
// equal in GStreamer 1.22, where the name decides for libav, whose library
// and its dependencies take some 80 ms to load: the first click's sound would
// wait for them.
void preferLightDecoders();
// Loads the plugins that most files need, while the host waits for its
// first open.
void loadCommonPlugins();
// One step of getting the host ready for its open, a step a call: first a
// silent preroll and the display sink, then the sound font, then the plugins
// of the offered formats one at a time; false when all is done. Called while
// the host waits for its open, so that the open finds them in memory: loading
// takes long on a busy machine, and an open should not wait for it.
bool preloadNextPlugin();
