// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/host/VideoWindow.h"

#include "media/host/PictureOwner.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <glib-unix.h>
#include <string>
#include <unistd.h>

namespace {

Display* dpy(void* display) {
    return static_cast<Display*>(display);
}

Atom atom(Display* display, const char* name) {
    return XInternAtom(display, name, False);
}

Window activeWindow(Display* display) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    Window active = 0;
    if (XGetWindowProperty(display, DefaultRootWindow(display), atom(display, "_NET_ACTIVE_WINDOW"),
                           0, 1, False, XA_WINDOW, &type, &format, &items, &after,
                           &data) == Success &&
        data && type == XA_WINDOW && format == 32 && items == 1)
        active = *reinterpret_cast<unsigned long*>(data);
    if (data) XFree(data);
    return active;
}

void setTextProperty(Display* display, Window window, Atom property, Atom type,
                     const std::string& text) {
    XChangeProperty(display, window, property, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()),
                    static_cast<int>(text.size()));
}

// Makes the window one of the program's, for the window manager and the
// panels: its title in UTF-8 (declared as such in both title properties),
// the program's class and process, and transient for the program's taskbar
// window, so that it never gets a taskbar entry of its own.
void belongToProgram(Display* display, Window window) {
    const hostproto::PictureOwner& owner = pictureOwner();
    const Atom utf8 = atom(display, "UTF8_STRING");
    const std::string title = g_get_application_name();
    setTextProperty(display, window, atom(display, "_NET_WM_NAME"), utf8, title);
    setTextProperty(display, window, XA_WM_NAME, utf8, title);
    // The class of the program's own windows, which the desktop entry names.
    // A window gone meanwhile is an error to ignore, not to end the host.
    XClassHint programClass{};
    XSync(display, False);
    const XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const bool known = owner.window && XGetClassHint(display, owner.window, &programClass);
    XSync(display, False);
    XSetErrorHandler(previous);
    XClassHint classHint{known ? programClass.res_name : const_cast<char*>(owner.appId.c_str()),
                         known ? programClass.res_class : const_cast<char*>(owner.appId.c_str())};
    XSetClassHint(display, window, &classHint);
    if (known) {
        XFree(programClass.res_name);
        XFree(programClass.res_class);
    }
    const unsigned long pid = static_cast<unsigned long>(owner.pid);
    XChangeProperty(display, window, atom(display, "_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0)
        setTextProperty(display, window, XA_WM_CLIENT_MACHINE, XA_STRING, host);
    if (owner.window) XSetTransientForHint(display, window, owner.window);
}

} // namespace

VideoWindow::VideoWindow(std::function<void()> onClosed) : onClosed_(std::move(onClosed)) {}

VideoWindow::~VideoWindow() {
    if (source_) g_source_remove(source_);
    if (wake_) g_source_remove(wake_);
    release();
    if (display_) XCloseDisplay(dpy(display_));
}

void VideoWindow::setPictureSize(int width, int height) {
    const std::lock_guard guard(lock_);
    // In the desktop's scale, as the program's own windows are.
    // A sink that cannot scale (X11's plain one) is given pictures of the
    // window's size, and says so in new caps: that is no new picture size.
    if (sized_ && width == width_ && height == height_) return;
    sized_ = true;
    const double scale = pictureOwner().scale;
    width_ = std::clamp(static_cast<int>(width * scale + 0.5), 16, 8192);
    height_ = std::clamp(static_cast<int>(height * scale + 0.5), 16, 8192);
    if (display_ && window_) {
        XResizeWindow(dpy(display_), window_, width_, height_);
        XFlush(dpy(display_));
        wakeForQueuedEvents();
    }
}

bool VideoWindow::prepare(GstVideoOverlay* sink) {
    const std::lock_guard guard(lock_);
    if (!display_) display_ = XOpenDisplay(nullptr);
    Display* display = dpy(display_);
    if (!display) return false;
    if (!window_) {
        const int screen = DefaultScreen(display);
        window_ = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, width_, height_,
                                      0, BlackPixel(display, screen), BlackPixel(display, screen));
        XSelectInput(display, window_, FocusChangeMask | StructureNotifyMask | ExposureMask);
        belongToProgram(display, window_);
        // No keyboard input wanted, and no user action behind the mapping:
        // a window manager leaves the focus where it is.
        XWMHints hints{};
        hints.flags = InputHint;
        hints.input = False;
        XSetWMHints(display, window_, &hints);
        const unsigned long userTime = 0;
        XChangeProperty(display, window_, atom(display, "_NET_WM_USER_TIME"), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&userTime), 1);
        Atom close = atom(display, "WM_DELETE_WINDOW");
        XSetWMProtocols(display, window_, &close, 1);
        owner_ = activeWindow(display);
        XMapWindow(display, window_);
        XFlush(display);
        source_ = g_unix_fd_add(ConnectionNumber(display), G_IO_IN, &VideoWindow::onEvents, this);
    }
    if (sink_ != sink) {
        if (sink_) gst_object_unref(sink_);
        sink_ = GST_VIDEO_OVERLAY(gst_object_ref(sink));
    }
    gst_video_overlay_set_window_handle(sink, window_);
    wakeForQueuedEvents();
    return true;
}

// Events that Xlib read from the socket during a call on another thread
// wait in its queue, where the socket watch cannot see them: the main loop
// is woken to read them. Called with the lock held.
void VideoWindow::wakeForQueuedEvents() {
    if (wake_ || !display_ || XQLength(dpy(display_)) == 0) return;
    wake_ = g_idle_add(
        [](gpointer self) -> gboolean {
            auto* window = static_cast<VideoWindow*>(self);
            {
                const std::lock_guard guard(window->lock_);
                window->wake_ = 0;
            }
            window->readEvents();
            return G_SOURCE_REMOVE;
        },
        this);
}

void VideoWindow::release() {
    GstVideoOverlay* sink = nullptr;
    {
        const std::lock_guard guard(lock_);
        std::swap(sink, sink_);
    }
    if (sink) gst_object_unref(sink);
}

void VideoWindow::show() {
    const std::lock_guard guard(lock_);
    if (!display_ || !window_ || !hidden_) return;
    hidden_ = false;
    XMapWindow(dpy(display_), window_);
    XFlush(dpy(display_));
    wakeForQueuedEvents();
}

int VideoWindow::onEvents(int, GIOCondition, void* self) {
    static_cast<VideoWindow*>(self)->readEvents();
    return G_SOURCE_CONTINUE;
}

void VideoWindow::readEvents() {
    bool closed = false;
    bool exposed = false;
    {
        const std::lock_guard guard(lock_);
        Display* display = dpy(display_);
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ClientMessage &&
                static_cast<Atom>(event.xclient.data.l[0]) == atom(display, "WM_DELETE_WINDOW")) {
                XUnmapWindow(display, window_);
                hidden_ = true;
                closed = true;
            } else if (event.type == Expose && event.xexpose.count == 0) {
                exposed = true;
            } else if (event.type == FocusIn && event.xfocus.mode == NotifyNormal) {
                returnFocus();
            }
        }
        XFlush(display);
    }
    if (exposed) redraw();
    if (closed) onClosed_();
}

// Outside the lock: the sink draws under a lock of its own, which its
// streaming thread may hold while it asks prepare() for the window.
void VideoWindow::redraw() {
    GstVideoOverlay* sink = nullptr;
    {
        const std::lock_guard guard(lock_);
        if (sink_) sink = GST_VIDEO_OVERLAY(gst_object_ref(sink_));
    }
    if (!sink) return;
    gst_video_overlay_expose(sink);
    gst_object_unref(sink);
}

// A window manager that gave the picture the focus all the same: the
// program's window is asked back to the front of the keyboard, as a pager
// would ask (window managers follow such requests).
void VideoWindow::returnFocus() {
    Display* display = dpy(display_);
    if (!owner_ || owner_ == window_) return;
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = owner_;
    request.xclient.message_type = atom(display, "_NET_ACTIVE_WINDOW");
    request.xclient.format = 32;
    request.xclient.data.l[0] = 2; // from a pager
    request.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &request);
}
