#include "media/host/VideoWindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <cstring>
#include <glib-unix.h>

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
    width_ = std::clamp(width, 16, 4096);
    height_ = std::clamp(height, 16, 4096);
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
        // The title the program's windows carry.
        const char* title = g_get_application_name();
        XChangeProperty(display, window_, atom(display, "_NET_WM_NAME"),
                        atom(display, "UTF8_STRING"), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(title),
                        static_cast<int>(std::strlen(title)));
        XStoreName(display, window_, title);
        XClassHint classHint{const_cast<char*>("lunohrai-media-host"),
                             const_cast<char*>("Lunohrai")};
        XSetClassHint(display, window_, &classHint);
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
