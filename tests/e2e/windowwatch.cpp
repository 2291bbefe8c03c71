// SPDX-License-Identifier: GPL-3.0-or-later
// Watches the X server from before a program starts: prints, for every
// top-level window created afterwards, each of its titles (_NET_WM_NAME, then
// every change) and each map and unmap, one line each, as they happen:
//   <window> name <title>
//   <window> map | unmap
// Runs until it is killed.
#include "xcbsupport.h"

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
xcb_connection_t* c;
xcb_atom_t netWmName;

xcb_atom_t intern(const char* name) {
    return InternAtom(c, name);
}

void printName(xcb_window_t w) {
    auto* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, netWmName, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
    if (r && r->type != XCB_ATOM_NONE) {
        const std::string name(static_cast<const char*>(xcb_get_property_value(r)),
                               static_cast<size_t>(xcb_get_property_value_length(r)));
        std::printf("0x%x name %s\n", w, name.c_str());
    }
    std::free(r);
    std::fflush(stdout);
}
} // namespace

int main() {
    c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 1;
    netWmName = intern("_NET_WM_NAME");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &rootMask);
    xcb_flush(c);
    std::printf("ready\n");
    std::fflush(stdout);
    while (xcb_generic_event_t* e = xcb_wait_for_event(c)) {
        switch (e->response_type & 0x7f) {
        case XCB_CREATE_NOTIFY: {
            const xcb_window_t w = reinterpret_cast<xcb_create_notify_event_t*>(e)->window;
            const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &mask);
            printName(w); // the title it had before the watch began
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
            if (p->atom == netWmName) printName(p->window);
            break;
        }
        case XCB_MAP_NOTIFY: {
            auto* m = reinterpret_cast<xcb_map_notify_event_t*>(e);
            if (m->event == m->window) std::printf("0x%x map\n", m->window);
            break;
        }
        case XCB_UNMAP_NOTIFY: {
            auto* u = reinterpret_cast<xcb_unmap_notify_event_t*>(e);
            if (u->event == u->window) std::printf("0x%x unmap\n", u->window);
            break;
        }
        default:
            break;
        }
        std::fflush(stdout);
        std::free(e);
    }
    return 0;
}
