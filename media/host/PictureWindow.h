// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window a video's picture shows in, made by the host for the display
// sink: an X11 window (VideoWindow) or a Wayland toplevel (WaylandWindow),
// as the program's own windows are.

#include <gst/gst.h>
#include <gst/video/videooverlay.h>

class PictureWindow {
public:
    virtual ~PictureWindow() = default;
    // From the pipeline's synchronous message handler (a streaming thread):
    // hands the sink a window of the picture's size, made and shown on first
    // use. False when there is no display to make it on.
    virtual bool prepare(GstVideoOverlay* sink) = 0;
    // A sink asks (synchronously) for the display connection to draw on;
    // true when the window answered it.
    virtual bool answerContext(GstMessage*) { return false; }
    // The pipeline is gone: its sink is no longer asked to redraw.
    virtual void release() = 0;
    // The picture's size, as shown: from the stream, before the sink asks.
    virtual void setPictureSize(int width, int height) = 0;
    // Shows the window again after a close.
    virtual void show() = 0;
};
