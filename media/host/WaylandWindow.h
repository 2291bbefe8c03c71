// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The picture's window on Wayland: a toplevel of the host's own, with the
// title "Лунограй", the program's app id and a frame with a close box drawn
// by libdecor (a compositor such as weston draws none), which Wayland's video
// sink shows the picture in (as subsurfaces of it). Closing it stops the
// play: the window goes, and the next play brings it back.

#include "media/host/PictureWindow.h"

#include <functional>
#include <glib.h>
#include <mutex>

struct libdecor;
struct libdecor_frame;
struct libdecor_configuration;
struct wl_buffer;
struct wl_compositor;
struct wl_display;
struct wl_registry;
struct wl_shm;
struct wl_surface;

class WaylandWindow : public PictureWindow {
public:
    // onClosed runs on the host's main loop when the user closes the window.
    explicit WaylandWindow(std::function<void()> onClosed);
    ~WaylandWindow() override;
    WaylandWindow(const WaylandWindow&) = delete;
    WaylandWindow& operator=(const WaylandWindow&) = delete;

    bool prepare(GstVideoOverlay* sink) override;
    bool answerContext(GstMessage* message) override;
    void release() override;
    void setPictureSize(int width, int height) override;
    void show() override;

private:
    bool connect();
    void makeFrame();
    void fillSurface(int width, int height);
    void placePicture();
    void dispatch();
    static void onConfigure(libdecor_frame*, libdecor_configuration*, void* self);
    static void onClose(libdecor_frame*, void* self);
    static void onCommit(libdecor_frame*, void* self);
    static void onGlobal(void* self, wl_registry*, uint32_t name, const char* interface,
                         uint32_t version);

    std::function<void()> onClosed_;
    std::recursive_mutex lock_;
    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    libdecor* decor_ = nullptr;
    wl_surface* surface_ = nullptr;
    libdecor_frame* frame_ = nullptr;
    wl_buffer* buffer_ = nullptr;
    GstVideoOverlay* sink_ = nullptr;
    int width_ = 320, height_ = 240;
    int bufferWidth_ = 0, bufferHeight_ = 0;
    bool failed_ = false;
    bool closeRequested_ = false;
    unsigned source_ = 0;
};
