// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which decoders a pipeline picks and what they are given, the same in the
// media host and the media decoder.

#include <gst/gst.h>

// MPEG audio (layers 1 to 3) goes to mpg123 rather than libav: both rank
// equal in GStreamer 1.22, where the name decides for libav, whose library
// and its dependencies take some 80 ms to load: the first click's sound would
// wait for them.
void preferLightDecoders();

// The General MIDI soundfont for the fluidsynth decoder, or nullptr to let
// the decoder look for one itself.
const char* midiSoundfont();

// For playbin's "element-setup": the MIDI synthesiser gets the soundfont.
void setUpDecoderElement(GstElement* element);

// Makes an element, which loads its plugin, and drops it at once.
void loadPluginOf(const char* element);
