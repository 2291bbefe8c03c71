/*
 * Sets window manager hints on a Qt window's native X11 window through XCB. Each function gets the
 * connection from Qt's X11 native interface. It does nothing when the program is not on the xcb
 * platform or the window has no native handle yet. Each then looks up atoms through a cache kept
 * for the whole process, sends its request and flushes. SkipTaskbarAndPager picks its route by
 * visibility: a client message to the window manager for a shown window, a direct property write
 * for one not yet shown.
 */
#include "forms/X11Window.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {
// Null when there is no application or the platform plugin is not xcb, for example on Wayland.
// Every caller returns early then.
xcb_connection_t* connection() {
    const auto* x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Atoms are the server's for its whole life: each name is asked for once.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    static std::map<std::string, xcb_atom_t> known;
    // Only a successful answer is cached, so a lookup that fails is asked again next time. The
    // request creates the atom if the server lacks it.
    if (const auto it = known.find(name); it != known.end()) return it->second;
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    if (a != XCB_ATOM_NONE) known.emplace(name, a);
    return a;
}

// The root of the first screen in the connection setup. The client message is sent there.
xcb_window_t rootOf(xcb_connection_t* c) {
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}
} // namespace

void X11Window::SkipTaskbarAndPager(QWindow* window) {
    xcb_connection_t* c = connection();
    if (!c || !window || !window->handle()) return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t state = atom(c, "_NET_WM_STATE");
    const std::array<xcb_atom_t, 2> skip{atom(c, "_NET_WM_STATE_SKIP_TASKBAR"),
                                         atom(c, "_NET_WM_STATE_SKIP_PAGER")};
    // Visibility stands for being mapped. After the map, the window manager ignores direct writes
    // to the state property.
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
        // Sent to the root with the substructure masks so that the window manager, which selects
        // those on the root, receives it.
        xcb_send_event(c, 0, rootOf(c),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    } else {
        // Before the map the property is the request; states already there stay.
        std::vector<xcb_atom_t> states;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, id, state, XCB_ATOM_ATOM, 0, 64), nullptr);
        if (reply && reply->format == 32) {
            const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            // The reply length is in bytes, so dividing by four gives the count of 32-bit atoms.
            states.assign(data, data + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        // Existing states are kept and the skip atoms are added only if missing. For example,
        // [ABOVE] becomes [ABOVE, SKIP_TASKBAR, SKIP_PAGER], and calling again adds nothing.
        for (xcb_atom_t a : skip)
            if (std::find(states.begin(), states.end(), a) == states.end()) states.push_back(a);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                            static_cast<uint32_t>(states.size()), states.data());
    }
    // Pushes the queued requests to the server now instead of waiting for the next flush.
    xcb_flush(c);
}

// Empties both the UTF-8 title and the legacy WM_NAME, so the window manager finds no title
// whichever one it reads.
void X11Window::ClearTitle(QWindow* window) {
    xcb_connection_t* c = connection();
    if (!c || !window || !window->handle()) return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom(c, "_NET_WM_NAME"),
                        atom(c, "UTF8_STRING"), 8, 0, "");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, "");
    xcb_flush(c);
}

void X11Window::AskForFrame(QWindow* window, bool resizable, bool minimisable, bool maximisable) {
    xcb_connection_t* c = connection();
    if (!c || !window || !window->handle()) return;
    // Motif hints are five 32-bit words. The first says which of the next fields count; here these
    // are functions and decorations.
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
    // Moving, closing, a border and a title are always asked for, and each flag adds its function
    // with its decoration. With resizable only, functions = 4|32|2 = 38 and decorations = 2|8|4 =
    // 14.
    uint32_t functions = FuncMove | FuncClose, decorations = DecBorder | DecTitle;
    if (resizable) functions |= FuncResize, decorations |= DecResizeHandle;
    if (minimisable) functions |= FuncMinimise, decorations |= DecMinimise;
    if (maximisable) functions |= FuncMaximise, decorations |= DecMaximise;
    const std::array<uint32_t, 5> hints{Functions | Decorations, functions, decorations, 0, 0};
    const xcb_atom_t motif = atom(c, "_MOTIF_WM_HINTS");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()), motif,
                        motif, 32, hints.size(), hints.data());
    xcb_flush(c);
}
