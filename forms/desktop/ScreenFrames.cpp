// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/desktop/ScreenFrames.h"

#include "forms/desktop/X11Window.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtEndian>
#include <xcb/xcb.h>

namespace {

// True when the window's pixels are 32-bit words 0x00RRGGBB in the host's
// byte order, the layout of QImage::Format_RGB32, so pictures go up unchanged.
bool takesRgb32(xcb_connection_t* c, xcb_window_t window, uint8_t* depth) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    const bool lsbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    // The server must store image words in the host's byte order, or each pixel would need its
    // bytes swapped before upload.
    if (lsbFirst != (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)) return false;
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    bool fits = false;
    if (geometry && attributes) {
        *depth = geometry->depth;
        bool format32 = false;
        // Finds the server's pixmap format for the window's depth; it fits only with 32 bits per
        // pixel and 32-bit row padding, where a row is exactly width × 4 bytes, as in a
        // Format_RGB32 image. If several formats share the depth, the last one decides.
        for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
            if (f.data->depth == *depth)
                format32 = f.data->bits_per_pixel == 32 && f.data->scanline_pad == 32;
        // Looks for the window's visual across every screen and depth; its colour masks must put
        // red, green and blue in the top, middle and low bytes of each word.
        for (auto s = xcb_setup_roots_iterator(setup); s.rem && !fits; xcb_screen_next(&s))
            for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d))
                for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
                    if (v.data->visual_id == attributes->visual)
                        fits = format32 && v.data->red_mask == 0xff0000 &&
                               v.data->green_mask == 0xff00 && v.data->blue_mask == 0xff;
    }
    // Either reply may be null after an error; both are freed here on every path.
    free(geometry);
    free(attributes);
    return fits;
}

} // namespace

ScreenFrames::~ScreenFrames() {
    release();
}

void ScreenFrames::Load(std::vector<QImage> looks) {
    release();
    looks_ = std::move(looks);
}

void ScreenFrames::release() {
    auto* c = static_cast<xcb_connection_t*>(connection_);
    // Server ids are freed only while the connection they were made on is still the application's;
    // otherwise they are just forgotten.
    if (c && qGuiApp && X11Window::Connection() == c) {
        for (const unsigned p : pixmaps_)
            xcb_free_pixmap(c, p);
        if (gc_) xcb_free_gc(c, gc_);
    }
    pixmaps_.clear();
    gc_ = 0;
    connection_ = nullptr;
}

bool ScreenFrames::upload(QWidget* widget) {
    xcb_connection_t* c = X11Window::Connection();
    if (!c) return false;
    const xcb_window_t window = xcb_window_t(widget->window()->winId());
    uint8_t depth = 0;
    if (!takesRgb32(c, window, &depth)) return false;
    // Every look is assumed to have the first one's size; Show refuses any widget of another size.
    const QSize size = looks_.front().size();
    const uint64_t bytes = uint64_t(size.width()) * size.height() * 4;
    // Each picture goes up in a single put-image request, whose size limit the server gives in
    // 4-byte units. For a 100×40 picture, bytes is 16000, and it needs 16064 ≤ 4 × the limit.
    if (bytes + 64 > uint64_t(xcb_get_maximum_request_length(c)) * 4) return false;
    connection_ = c;
    gc_ = xcb_generate_id(c);
    const uint32_t noExposures = 0; // copies raise no expose events to wake the program
    xcb_create_gc(c, gc_, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    for (const QImage& look : looks_) {
        // Converting makes the bits match the word layout that takesRgb32 accepted.
        const QImage rgb = look.convertToFormat(QImage::Format_RGB32);
        const xcb_pixmap_t pixmap = xcb_generate_id(c);
        xcb_create_pixmap(c, depth, pixmap, window, uint16_t(size.width()),
                          uint16_t(size.height()));
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc_, uint16_t(size.width()),
                      uint16_t(size.height()), 0, 0, 0, depth, uint32_t(bytes), rgb.constBits());
        pixmaps_.push_back(pixmap);
    }
    return true;
}

bool ScreenFrames::Show(QWidget* widget, int index) {
    // unusable_ stays set after one failed upload, and Load does not clear it, so later calls
    // return false at once.
    if (unusable_ || looks_.empty() || index < 0 || index >= int(looks_.size())) return false;
    QWidget* top = widget->window();
    const QWindow* handle = top->windowHandle();
    if (!widget->isVisible() || !handle || !handle->isExposed()) return false;
    // A device pixel ratio of 1 keeps widget pixels equal to screen pixels, so a stored picture
    // covers the widget exactly.
    if (widget->devicePixelRatioF() != 1.0 || widget->size() != looks_.front().size()) return false;
    // Only a fully uncovered widget: a copy would paint over its neighbours.
    if (widget->visibleRegion() != QRegion(widget->rect())) return false;
    // Uploading waits until the first show, when the window exists on the server; a failure frees
    // whatever was made.
    if (pixmaps_.empty() && !upload(widget)) {
        release();
        unusable_ = true;
        return false;
    }
    auto* c = static_cast<xcb_connection_t*>(connection_);
    // The copy goes to the top-level window, so the widget's position is mapped into its
    // coordinates.
    const QPoint at = widget->mapTo(top, QPoint(0, 0));
    xcb_copy_area(c, pixmaps_[size_t(index)], xcb_window_t(top->winId()), gc_, 0, 0,
                  int16_t(at.x()), int16_t(at.y()), uint16_t(widget->width()),
                  uint16_t(widget->height()));
    // No reply is awaited, so the flush sends the copy now instead of leaving it buffered.
    xcb_flush(c);
    return true;
}
