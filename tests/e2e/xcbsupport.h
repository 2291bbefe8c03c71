// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small pieces shared by the tests' X helpers.
#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// The atom of a name, or XCB_ATOM_NONE when the server does not answer.
inline xcb_atom_t InternAtom(xcb_connection_t* c, const char* name) {
    auto* r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(r);
    return a;
}

// A client message of five 32-bit items about a window, as the desktop's
// protocols (EWMH, XDND) send them.
inline xcb_client_message_event_t ClientMessage(xcb_window_t window, xcb_atom_t type,
                                                const std::array<uint32_t, 5>& items) {
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = window;
    m.type = type;
    for (std::size_t i = 0; i < items.size(); ++i)
        m.data.data32[i] = items[i];
    return m;
}
