// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/host/WaylandWindow.h"

#include "media/host/PictureOwner.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <libdecor.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

namespace {

// The context in which Wayland's video sink takes a display connection from
// the application (its name since GStreamer 1.22, and before).
constexpr const char* displayContextTypes[] = {"GstWlDisplayHandleContextType",
                                               "GstWaylandDisplayHandleContextType"};

// The display's events, read and dispatched on the host's main loop. Wayland's
// video sink reads the same connection on a thread of its own; the reading
// protocol (prepare, read or cancel) lets both wait on the socket without
// one taking the other's events unseen.
struct DisplaySource {
    // base comes first so that GLib's GSource* can be cast to DisplaySource*; g_source_new in
    // connect() allocates sizeof(DisplaySource), which leaves room for the fields after it.
    GSource base;
    wl_display* display;
    gpointer tag;
    // True from a successful wl_display_prepare_read until its matching read or cancel; every
    // prepared read must end in exactly one of them, or the sink's thread, reading the same
    // connection, waits on it.
    bool reading;
    WaylandWindow* window;
    void (*dispatch)(WaylandWindow*);
};

gboolean sourcePrepare(GSource* source, gint* timeout) {
    auto* s = reinterpret_cast<DisplaySource*>(source);
    *timeout = -1;
    // A read prepared earlier and not yet checked is not prepared a second time.
    if (s->reading) return FALSE;
    // prepare_read fails while the default queue already holds events; returning TRUE skips the
    // poll and goes to dispatch, which empties the queue so the next prepare can succeed.
    if (wl_display_prepare_read(s->display) != 0) return TRUE; // events wait already
    s->reading = true;
    // Requests written since the last pass go out before the loop sleeps on the socket.
    wl_display_flush(s->display);
    return FALSE;
}

gboolean sourceCheck(GSource* source) {
    auto* s = reinterpret_cast<DisplaySource*>(source);
    // Not reading means prepare found events already queued, so they are dispatched without a
    // read.
    if (!s->reading) return TRUE;
    s->reading = false;
    // Data on the socket is read into the queues, which also ends the read for any other thread
    // that prepared one.
    if (g_source_query_unix_fd(source, s->tag) & G_IO_IN) {
        wl_display_read_events(s->display);
        return TRUE;
    }
    // Without data the prepared read is cancelled, so other readers are not held waiting for this
    // one.
    wl_display_cancel_read(s->display);
    return FALSE;
}

gboolean sourceDispatch(GSource* source, GSourceFunc, gpointer) {
    auto* s = reinterpret_cast<DisplaySource*>(source);
    s->dispatch(s->window);
    return G_SOURCE_CONTINUE;
}

// Removing the source while a read is prepared must still cancel that read.
void sourceFinalize(GSource* source) {
    auto* s = reinterpret_cast<DisplaySource*>(source);
    if (s->reading) wl_display_cancel_read(s->display);
    s->reading = false;
}

GSourceFuncs displaySourceFuncs{sourcePrepare,  sourceCheck, sourceDispatch,
                                sourceFinalize, nullptr,     nullptr};

// libdecor's tables of callbacks; what is not named stays empty.
libdecor_interface decorInterface = [] {
    // Value-initialised, so every callback not set below is null.
    libdecor_interface callbacks{};
    callbacks.error = [](libdecor*, libdecor_error, const char* message) {
        std::fprintf(stderr, "lunohrai-media-host: window frame: %s\n", message);
    };
    return callbacks;
}();

} // namespace

// Nothing connects here: the display is opened lazily by connect(), on the first context request
// or prepare().
WaylandWindow::WaylandWindow(std::function<void()> onClosed) : onClosed_(std::move(onClosed)) {}

// The source goes first so the main loop no longer dispatches into this window; the frame goes
// before the surface it decorates, and the display last, since every other object belongs to its
// connection.
WaylandWindow::~WaylandWindow() {
    if (source_) g_source_remove(source_);
    release();
    if (frame_) libdecor_frame_unref(frame_);
    if (buffer_) wl_buffer_destroy(buffer_);
    if (surface_) wl_surface_destroy(surface_);
    if (decor_) libdecor_unref(decor_);
    if (shm_) wl_shm_destroy(shm_);
    if (compositor_) wl_compositor_destroy(compositor_);
    if (registry_) wl_registry_destroy(registry_);
    if (display_) wl_display_disconnect(display_);
}

// Runs during the roundtrip in connect(); the compositor is bound at the server's version, but no
// higher than 4, and shm at version 1, while other globals are ignored.
void WaylandWindow::onGlobal(void* self, wl_registry* registry, uint32_t name,
                             const char* interface, uint32_t version) {
    auto* window = static_cast<WaylandWindow*>(self);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0)
        window->compositor_ = static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, std::min(version, 4u)));
    else if (std::strcmp(interface, wl_shm_interface.name) == 0)
        window->shm_ = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
}

bool WaylandWindow::connect() {
    // Only the first call tries to connect; later calls return whether a display is held.
    if (display_ || failed_) return display_ != nullptr;
    // Set first so that each early return below leaves it set; it is cleared only once everything
    // is ready.
    failed_ = true;
    display_ = wl_display_connect(nullptr);
    if (!display_) return false;
    static const wl_registry_listener listener{&WaylandWindow::onGlobal,
                                               [](void*, wl_registry*, uint32_t) {}};
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &listener, this);
    // By the time the roundtrip returns, onGlobal has seen every global announced, so a missing
    // compositor or shm means the server offers none.
    wl_display_roundtrip(display_);
    if (!compositor_ || !shm_) return false;
    decor_ = libdecor_new(display_, &decorInterface);
    if (!decor_) return false;
    auto* source =
        reinterpret_cast<DisplaySource*>(g_source_new(&displaySourceFuncs, sizeof(DisplaySource)));
    source->display = display_;
    // The tag is kept for g_source_query_unix_fd in sourceCheck.
    source->tag = g_source_add_unix_fd(&source->base, wl_display_get_fd(display_), G_IO_IN);
    source->reading = false;
    source->window = this;
    source->dispatch = [](WaylandWindow* window) { window->dispatch(); };
    source_ = g_source_attach(&source->base, nullptr);
    // The default context holds its own reference after attaching; the id in source_ is what the
    // destructor removes.
    g_source_unref(&source->base);
    failed_ = false;
    return true;
}

// Wayland objects of different connections cannot refer to each other, so the sink is handed this
// connection, on which its subsurfaces can hang below surface_. Any other message returns false
// and is left to the caller.
bool WaylandWindow::answerContext(GstMessage* message) {
    const gchar* type = nullptr;
    if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_NEED_CONTEXT ||
        !gst_message_parse_context_type(message, &type) ||
        std::none_of(std::begin(displayContextTypes), std::end(displayContextTypes),
                     [type](const char* known) { return std::strcmp(type, known) == 0; }))
        return false;
    // connect() is reached from here and from prepare(), which can run on different threads.
    const std::lock_guard guard(lock_);
    if (!connect()) return false;
    GstContext* context = gst_context_new(type, TRUE);
    gst_structure_set(gst_context_writable_structure(context), "display", G_TYPE_POINTER, display_,
                      nullptr);
    gst_element_set_context(GST_ELEMENT(GST_MESSAGE_SRC(message)), context);
    gst_context_unref(context);
    return true;
}

// Under the lock, the surface and its frame are made once and a reference to the sink is kept. The
// size given to the sink is the buffer's when a configure has made one, else the requested size:
// after setPictureSize(640, 360) and before any configure it is 640×360.
bool WaylandWindow::prepare(GstVideoOverlay* sink) {
    int width = 0, height = 0;
    {
        const std::lock_guard guard(lock_);
        if (!connect()) return false;
        if (!surface_) {
            surface_ = wl_compositor_create_surface(compositor_);
            makeFrame();
        }
        // One reference is held, to the current sink only; a different sink replaces the old one.
        if (sink_ != sink) {
            if (sink_) gst_object_unref(sink_);
            sink_ = GST_VIDEO_OVERLAY(gst_object_ref(sink));
        }
        width = bufferWidth_ > 0 ? bufferWidth_ : width_;
        height = bufferHeight_ > 0 ? bufferHeight_ : height_;
    }
    // The sink needs the picture's place at once; the window's first
    // configuration may still change it.
    gst_video_overlay_set_window_handle(sink, reinterpret_cast<guintptr>(surface_));
    gst_video_overlay_set_render_rectangle(sink, 0, 0, width, height);
    return true;
}

// The callback table is static and shared; self reaches the callbacks as the user data given to
// libdecor_decorate.
void WaylandWindow::makeFrame() {
    static libdecor_frame_interface frameInterface = [] {
        libdecor_frame_interface callbacks{};
        callbacks.configure = &WaylandWindow::onConfigure;
        callbacks.close = &WaylandWindow::onClose;
        callbacks.commit = &WaylandWindow::onCommit;
        return callbacks;
    }();
    frame_ = libdecor_decorate(decor_, surface_, &frameInterface, this);
    // Without a frame the surface stays unmapped; frame_ stays null, so show() tries again.
    if (!frame_) return;
    libdecor_frame_set_title(frame_, g_get_application_name());
    libdecor_frame_set_app_id(frame_, pictureOwner().appId.c_str());
    libdecor_frame_unset_capabilities(frame_, LIBDECOR_ACTION_FULLSCREEN);
    libdecor_frame_map(frame_);
    // Flushed now so the map goes out at once, not at the main loop's next prepare.
    wl_display_flush(display_);
}

// Runs from dispatch(), with lock_ held. A missing or zero content size lets the client choose, so
// the requested size is used: after setPictureSize(1920, 1080), a configure without a size commits
// 1920×1080 and fills a buffer of that size.
void WaylandWindow::onConfigure(libdecor_frame* frame, libdecor_configuration* configuration,
                                void* self) {
    auto* window = static_cast<WaylandWindow*>(self);
    int width = 0, height = 0;
    if (!libdecor_configuration_get_content_size(configuration, frame, &width, &height) ||
        width <= 0 || height <= 0)
        width = window->width_, height = window->height_;
    libdecor_state* state = libdecor_state_new(width, height);
    libdecor_frame_commit(frame, state, configuration);
    libdecor_state_free(state);
    // This sets bufferWidth_/bufferHeight_, which placePicture then hands to the sink once
    // dispatch() returns.
    window->fillSurface(width, height);
}

void WaylandWindow::onClose(libdecor_frame*, void* self) {
    // Only a flag is set here: the frame is dropped in dispatch(), after libdecor's callback has
    // returned.
    static_cast<WaylandWindow*>(self)->closeRequested_ = true;
}

void WaylandWindow::dispatch() {
    bool closed = false;
    {
        const std::lock_guard guard(lock_);
        wl_display_dispatch_pending(display_);
        if (closeRequested_ && frame_) {
            // The toplevel goes (its surface stays, with the sink's picture
            // in it); a later play gives the surface a new one.
            wl_surface_attach(surface_, nullptr, 0, 0);
            wl_surface_commit(surface_);
            libdecor_frame_unref(frame_);
            frame_ = nullptr;
            // A zero buffer size means no content: placePicture skips the sink, and prepare()
            // falls back to width_/height_ for the next play.
            bufferWidth_ = bufferHeight_ = 0;
            closed = true;
        }
        // A close that comes while no frame exists is dropped.
        closeRequested_ = false;
        wl_display_flush(display_);
    }
    // Outside the lock: a stop waits for the streaming threads, which may be
    // waiting for it in prepare().
    placePicture();
    if (closed) onClosed_();
}

void WaylandWindow::onCommit(libdecor_frame*, void* self) {
    // libdecor asks for the main surface to be committed after it has changed the frame's state.
    wl_surface_commit(static_cast<WaylandWindow*>(self)->surface_);
}

// The surface under the picture: black, of the window's content size.
void WaylandWindow::fillSurface(int width, int height) {
    // A buffer is made only when the size changes; the same size attaches the existing buffer
    // again.
    if (width != bufferWidth_ || height != bufferHeight_) {
        // XRGB8888 takes 4 bytes a pixel, so 640×360 gives a stride of 2560 and 921600 bytes; the
        // new memfd pages are zero, which is black, so nothing is written.
        const int stride = width * 4;
        const int fd = memfd_create("lunohrai-picture", MFD_CLOEXEC);
        // On failure the old buffer and its size stay as they were.
        if (fd < 0 || ftruncate(fd, off_t(stride) * height) != 0) {
            if (fd >= 0) close(fd);
            return;
        }
        wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, stride * height);
        wl_buffer* buffer =
            wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
        // The pool and the descriptor can go once the buffer exists; the buffer keeps its memory.
        wl_shm_pool_destroy(pool);
        close(fd);
        if (buffer_) wl_buffer_destroy(buffer_);
        buffer_ = buffer;
        bufferWidth_ = width;
        bufferHeight_ = height;
    }
    wl_surface_attach(surface_, buffer_, 0, 0);
    wl_surface_damage(surface_, 0, 0, width, height);
    wl_surface_commit(surface_);
}

// The sink draws the picture over the whole content area.
void WaylandWindow::placePicture() {
    GstVideoOverlay* sink = nullptr;
    int width = 0, height = 0;
    {
        const std::lock_guard guard(lock_);
        // Nothing is placed before a configure has made a buffer.
        if (sink_ && bufferWidth_ > 0) sink = GST_VIDEO_OVERLAY(gst_object_ref(sink_));
        width = bufferWidth_;
        height = bufferHeight_;
    }
    if (!sink) return;
    gst_video_overlay_set_render_rectangle(sink, 0, 0, width, height);
    gst_object_unref(sink);
    // The picture's place belongs to the surface's state: it holds once the
    // surface is committed.
    const std::lock_guard guard(lock_);
    // The commit happens only while the toplevel exists.
    if (surface_ && frame_) wl_surface_commit(surface_);
    wl_display_flush(display_);
}

void WaylandWindow::release() {
    GstVideoOverlay* sink = nullptr;
    {
        const std::lock_guard guard(lock_);
        // The sink is taken out under the lock and unreferenced outside it.
        std::swap(sink, sink_);
    }
    if (sink) gst_object_unref(sink);
}

void WaylandWindow::setPictureSize(int width, int height) {
    const std::lock_guard guard(lock_);
    // In the compositor's logical pixels: it scales the window itself.
    width_ = std::clamp(width, 16, 4096);
    height_ = std::clamp(height, 16, 4096);
}

void WaylandWindow::show() {
    const std::lock_guard guard(lock_);
    // This acts only after a close removed the frame and left the surface; before the first
    // prepare() there is no surface.
    if (!surface_ || frame_) return;
    makeFrame();
}
