// SPDX-License-Identifier: GPL-3.0-or-later
// Drags a list of URIs onto a window and drops it there, as a file manager
// does, by the X drag-and-drop protocol (XDND): enter with the type
// text/uri-list, a position on the screen, and the drop when the window
// accepts, or leave when it refuses. The window asks for the data (the
// XdndSelection, converted to text/uri-list) whenever it likes.
//   e2e_xdnddrop <window> <x> <y> <uri>...
// Prints "accepted" and, after the window has finished with the drop,
// "finished" (exit code 0); or "refused" (exit code 2). Exit code 1: no
// answer from the window within 10 seconds.
#include "xcbsupport.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>

namespace {
xcb_connection_t* c;
xcb_window_t source, target;
std::string uriList;

xcb_atom_t intern(const char* name) {
    return InternAtom(c, name);
}

struct Atoms {
    xcb_atom_t aware, enter, position, status, leave, drop, finished, selection, actionCopy,
        uriListType;
} atoms;

void sendToTarget(xcb_atom_t type, uint32_t l1, uint32_t l2, uint32_t l3, uint32_t l4) {
    const xcb_client_message_event_t m = ClientMessage(target, type, {source, l1, l2, l3, l4});
    // Checked, so the server has passed it on before anything that follows,
    // even a message of the next drag from another client.
    std::free(xcb_request_check(c, xcb_send_event_checked(c, 0, target, XCB_EVENT_MASK_NO_EVENT,
                                                          reinterpret_cast<const char*>(&m))));
}

// The window asks for the dragged data: the URI list, or nothing for any other type.
void answerSelectionRequest(const xcb_selection_request_event_t* r) {
    xcb_selection_notify_event_t n{};
    n.response_type = XCB_SELECTION_NOTIFY;
    n.time = r->time;
    n.requestor = r->requestor;
    n.selection = r->selection;
    n.target = r->target;
    n.property = XCB_ATOM_NONE;
    if (r->target == atoms.uriListType && r->property != XCB_ATOM_NONE) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, r->requestor, r->property, atoms.uriListType,
                            8, static_cast<uint32_t>(uriList.size()), uriList.data());
        n.property = r->property;
    }
    xcb_send_event(c, 0, r->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
    xcb_flush(c);
}

// Waits for a client message of that type from the window, answering its data
// requests meanwhile. Null after 10 seconds.
xcb_client_message_event_t* waitFor(xcb_atom_t type) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            const uint8_t kind = e->response_type & 0x7f;
            if (kind == XCB_SELECTION_REQUEST) {
                answerSelectionRequest(reinterpret_cast<xcb_selection_request_event_t*>(e));
            } else if (kind == XCB_CLIENT_MESSAGE &&
                       reinterpret_cast<xcb_client_message_event_t*>(e)->type == type) {
                return reinterpret_cast<xcb_client_message_event_t*>(e);
            }
            std::free(e);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) return nullptr;
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left));
    }
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s <window> <x> <y> <uri>...\n", argv[0]);
        return 1;
    }
    target = static_cast<xcb_window_t>(std::strtoul(argv[1], nullptr, 0));
    const auto x = static_cast<uint32_t>(std::atoi(argv[2]));
    const auto y = static_cast<uint32_t>(std::atoi(argv[3]));
    for (int i = 4; i < argc; ++i)
        uriList += std::string(argv[i]) + "\r\n";

    c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 1;
    atoms = {intern("XdndAware"),    intern("XdndEnter"),     intern("XdndPosition"),
             intern("XdndStatus"),   intern("XdndLeave"),     intern("XdndDrop"),
             intern("XdndFinished"), intern("XdndSelection"), intern("XdndActionCopy"),
             intern("text/uri-list")};
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    source = xcb_generate_id(c);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, source, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    // The server's time now, as a drag started by a click would carry it: the
    // window tells one drag's data from the last one's by it.
    xcb_change_property(c, XCB_PROP_MODE_APPEND, source, atoms.selection, XCB_ATOM_STRING, 8, 0,
                        nullptr);
    xcb_flush(c);
    xcb_timestamp_t now = XCB_CURRENT_TIME;
    while (xcb_generic_event_t* e = xcb_wait_for_event(c)) {
        const bool stamped = (e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
        if (stamped) now = reinterpret_cast<xcb_property_notify_event_t*>(e)->time;
        std::free(e);
        if (stamped) break;
    }
    xcb_set_selection_owner(c, source, atoms.selection, now);

    // The protocol version the window speaks.
    auto* aware = xcb_get_property_reply(
        c, xcb_get_property(c, 0, target, atoms.aware, XCB_ATOM_ATOM, 0, 1), nullptr);
    if (!aware || xcb_get_property_value_length(aware) < 4) {
        std::printf("refused\n"); // the window takes no drops at all
        return 2;
    }
    const uint32_t version =
        std::min<uint32_t>(5, *static_cast<uint32_t*>(xcb_get_property_value(aware)));
    std::free(aware);

    sendToTarget(atoms.enter, version << 24, atoms.uriListType, XCB_ATOM_NONE, XCB_ATOM_NONE);
    sendToTarget(atoms.position, 0, (x << 16) | y, now, atoms.actionCopy);
    xcb_client_message_event_t* status = waitFor(atoms.status);
    if (!status) return 1;
    const bool accepted = status->data.data32[1] & 1;
    std::free(status);
    if (!accepted) {
        sendToTarget(atoms.leave, 0, 0, 0, 0);
        std::printf("refused\n");
        return 2;
    }
    std::printf("accepted\n");
    std::fflush(stdout);
    sendToTarget(atoms.drop, 0, now, 0, 0);
    xcb_client_message_event_t* finished = waitFor(atoms.finished);
    if (!finished) return 1;
    std::free(finished);
    std::printf("finished\n");
    xcb_disconnect(c);
    return 0;
}
