// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window a video's picture shows in. The host makes it itself, rather
// than letting the video sink make one, so that it can:
// - show without taking the keyboard focus from the program (no input
//   wanted, user time 0), and hand the focus back should a window manager
//   force it onto the picture anyway;
// - turn a close by the user into a stop of the play: the window hides and
//   shows again at the next play;
// - redraw the picture on exposure itself, so that the sink needs no event
//   thread of its own (ending that thread held every preroll of a file
//   without pictures, whose unused sink playbin opens and closes).

#include "media/host/PictureWindow.h"

#include <functional>
#include <glib.h>
#include <mutex>

class VideoWindow : public PictureWindow {
public:
    // onClosed runs on the host's main loop when the user closes the window.
    explicit VideoWindow(std::function<void()> onClosed);
    ~VideoWindow() override;
    VideoWindow(const VideoWindow&) = delete;
    VideoWindow& operator=(const VideoWindow&) = delete;

    bool prepare(GstVideoOverlay* sink) override;
    void release() override;
    void setPictureSize(int width, int height) override;
    void show() override;

private:
    static int onEvents(int fd, GIOCondition condition, void* self);
    void readEvents();
    void returnFocus();
    void redraw();

    void wakeForQueuedEvents();

    std::function<void()> onClosed_;
    std::mutex lock_;
    void* display_ = nullptr; // Display*
    unsigned long window_ = 0;
    // The sink that draws into the window, asked to redraw on exposure.
    GstVideoOverlay* sink_ = nullptr;
    // The window that was active when the picture first showed: the
    // program's, which keeps the keyboard.
    unsigned long owner_ = 0;
    bool hidden_ = false;
    int width_ = 320, height_ = 240;
    bool sized_ = false; // by a picture of the stream
    unsigned source_ = 0;
    unsigned wake_ = 0; // reads events Xlib queued during a call on another thread
};
