// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/desktop/X11Window.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <cstring>

namespace {
// The atoms this file uses, asked for together once: atoms are the server's
// for its whole life.
enum Atom { NetWmState, SkipTaskbar, SkipPager, MotifWmHints, NetWmName, Utf8String, AtomCount };

// Interns every atom in one batch: all requests go out before any reply is read, so the batch
// costs one round trip. The cache is static and shared by every call; a failed reply stores
// XCB_ATOM_NONE, and since a zero entry counts as not yet asked, a later call for it sends the
// whole batch again.
xcb_atom_t atom(xcb_connection_t* c, Atom which) {
    static const char* const names[AtomCount] = {"_NET_WM_STATE",
                                                 "_NET_WM_STATE_SKIP_TASKBAR",
                                                 "_NET_WM_STATE_SKIP_PAGER",
                                                 "_MOTIF_WM_HINTS",
                                                 "_NET_WM_NAME",
                                                 "UTF8_STRING"};
    static std::array<xcb_atom_t, AtomCount> known{};
    if (!known[which]) {
        std::array<xcb_intern_atom_cookie_t, AtomCount> cookies;
        for (int i = 0; i < AtomCount; ++i)
            cookies[i] =
                xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(names[i])), names[i]);
        for (int i = 0; i < AtomCount; ++i) {
            xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookies[i], nullptr);
            known[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
            std::free(reply);
        }
    }
    return known[which];
}

// The root window of the connection's first screen, where requests for the window manager are
// sent.
xcb_window_t rootOf(xcb_connection_t* c) {
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}
} // namespace

void X11Window::SkipTaskbarAndPager(QWindow* window) {
    xcb_connection_t* c = X11Window::Connection();
    // Without a platform window the call returns, so winId() below never creates one.
    if (!c || !window || !window->handle()) return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t state = atom(c, NetWmState);
    const std::array<xcb_atom_t, 2> skip{atom(c, SkipTaskbar), atom(c, SkipPager)};
    if (window->isVisible()) {
        // A mapped window's states belong to the window manager: ask it.
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = id;
        event.type = state;
        event.data.data32[0] = 1; // add
        event.data.data32[1] = skip[0];
        event.data.data32[2] = skip[1];
        event.data.data32[3] = 1; // from an application
        // Sent to the root with the substructure-redirect and substructure-notify masks, where the
        // window manager listens; the event goes as the raw 32-byte client message that
        // xcb_send_event expects.
        xcb_send_event(c, 0, rootOf(c),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    } else {
        // Before the map the property is the request. The window manager
        // cleared it when the window was last withdrawn; the toolkit adds its
        // own states to it when it maps the window.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                            static_cast<uint32_t>(skip.size()), skip.data());
    }
    // Flushing sends the buffered requests now: nothing here waits for a reply that would flush
    // them.
    xcb_flush(c);
}

void X11Window::ClearTitle(QWindow* window) {
    xcb_connection_t* c = X11Window::Connection();
    if (!c || !window || !window->handle()) return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    // Both the UTF-8 name and the older STRING name are written with zero length, since a window
    // manager may read either.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom(c, NetWmName), atom(c, Utf8String), 8, 0,
                        "");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, "");
    xcb_flush(c);
}

void X11Window::AskForFrame(QWindow* window, bool resizable, bool minimisable, bool maximisable) {
    xcb_connection_t* c = X11Window::Connection();
    if (!c || !window || !window->handle()) return;
    enum : uint32_t { Functions = 1, Decorations = 2 };
    enum : uint32_t {
        FuncResize = 2,
        FuncMove = 4,
        FuncMinimise = 8,
        FuncMaximise = 16,
        FuncClose = 32
    };
    enum : uint32_t {
        DecBorder = 2,
        DecResizeHandle = 4,
        DecTitle = 8,
        DecMinimise = 32,
        DecMaximise = 64
    };
    // Move, close, border and title are always asked. Example: resizable only gives functions
    // 4|32|2 = 38 and decorations 2|8|4 = 14.
    uint32_t functions = FuncMove | FuncClose, decorations = DecBorder | DecTitle;
    if (resizable) functions |= FuncResize, decorations |= DecResizeHandle;
    if (minimisable) functions |= FuncMinimise, decorations |= DecMinimise;
    if (maximisable) functions |= FuncMaximise, decorations |= DecMaximise;
    // The five 32-bit fields are flags, functions, decorations, input mode and status; the flags
    // say that only the functions and decorations fields count.
    const std::array<uint32_t, 5> hints{Functions | Decorations, functions, decorations, 0, 0};
    const xcb_atom_t motif = atom(c, MotifWmHints);
    // The property's type is the hints atom itself.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()), motif,
                        motif, 32, hints.size(), hints.data());
    xcb_flush(c);
}

xcb_connection_t* X11Window::Connection() {
    // qGuiApp is null before the application object exists, and every platform other than xcb
    // gives null as well.
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}
