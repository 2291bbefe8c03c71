// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The outputs a device's pipeline plays into, and the MIDI soundfont.

#include <gst/gst.h>

#include <string>

// PulseAudio (or the PipeWire that stands in for it) when a server answers,
// with generous buffering to keep the CPU low, its stream named for mixers
// after the program and its icon; else a sound card through ALSA; else
// nullptr: there is no sound output. Opened (the sound server connected),
// so that it can be made before its file is known.
GstElement* makeAudioSink();

// Names the stream of a sound sink after the file (`mediaName`) for mixers,
// before it starts.
void nameAudioStream(GstElement* sink, const std::string& mediaName);

// A sink that takes what it is given in real time and shows or plays
// nothing: positions and ends behave as with a real output.
GstElement* makeSilentSink();

// The name of the first display sink that opens on the program's display
// system (X11 with or without XVideo, or Wayland), or nullptr. Tried once per
// process, as trying costs a connection to the display server: the spare
// host does it while it waits.
const char* workingDisplaySink();

// Whether a video sink is a display sink, which draws into the window the
// host gives it (the silent sink draws nowhere).
bool drawsIntoHostWindow(GstElement* sink);

// A video output that opens a window of its own on the working display
// sink; else a silent sink. `displayAllowed` false forces the latter.
GstElement* makeVideoSink(bool displayAllowed);
