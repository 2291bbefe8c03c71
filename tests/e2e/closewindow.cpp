// SPDX-License-Identifier: GPL-3.0-or-later
// Asks the window manager to close a window, as a taskbar's "Close" does:
// a _NET_CLOSE_WINDOW request to the root window; the manager then sends the
// window its WM_DELETE_WINDOW.
//   e2e_closewindow <window id>
#include "xcbsupport.h"

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: e2e_closewindow <window id>\n", stderr);
        return 2;
    }
    const auto window = static_cast<xcb_window_t>(std::strtoul(argv[1], nullptr, 0));
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 1;
    const xcb_atom_t closeWindow = InternAtom(c, "_NET_CLOSE_WINDOW");
    if (closeWindow == XCB_ATOM_NONE) return 1;
    // From a pager or taskbar (2), now.
    const xcb_client_message_event_t event =
        ClientMessage(window, closeWindow, {XCB_CURRENT_TIME, 2, 0, 0, 0});
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // Checked: the request is carried out before this program ends.
    xcb_generic_error_t* error =
        xcb_request_check(c, xcb_send_event_checked(c, 0, root,
                                                    XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT |
                                                        XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                                                    reinterpret_cast<const char*>(&event)));
    if (error) std::fprintf(stderr, "e2e_closewindow: X error %d\n", error->error_code);
    const int code = error ? 1 : 0;
    std::free(error);
    xcb_disconnect(c);
    return code;
}
