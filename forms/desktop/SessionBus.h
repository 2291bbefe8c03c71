// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The desktop session's message bus: whether there is one, and keeping the
// program from starting one when there is none.

#include <string>

// Whether the session has a bus to talk to: its address is given
// (DBUS_SESSION_BUS_ADDRESS), or the user's bus listens in the runtime folder
// ($XDG_RUNTIME_DIR/bus, a socket of this user). The bus itself is not asked.
// Whatever of the program would use the bus asks this first: without a bus
// it does without.
bool SessionBusAvailable();

// The address to reach that bus at, or "" where there is none. Connecting to
// it directly never lets a bus library start a bus in its place.
std::string SessionBusAddress();

// Without a session bus, the bus libraries under the toolkit (its platform
// theme, its accessibility bridge, its input methods) would start a bus of
// their own: dbus-launch writes ~/.dbus/session-bus/ and leaves a dbus-daemon
// running after the program has ended. This marks the bus as absent for the
// process and the processes it starts, so that every library does without
// one. Call it before the toolkit starts. With a bus, nothing changes.
void KeepFromStartingSessionBus();
