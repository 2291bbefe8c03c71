#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program and the desktop session's message bus: it uses the session's
# bus, whether the address is given or the bus listens in the runtime folder,
# and without any bus it starts none: nothing is written into its HOME and no
# process of it (a bus, a launcher) is left after it ends.
PROGRAM=$(realpath "$1")
source "$(dirname "$0")/lib.sh"
start_display

# The process ids of a bus's clients.
bus_clients() { # bus_clients <address>
  local name
  for name in $(dbus-send --bus="$1" --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.ListNames | grep -o '":[0-9.]*"' | tr -d '"'); do
    dbus-send --bus="$1" --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.GetConnectionUnixProcessID string:"$name" 2>/dev/null | awk '/uint32/{print $2}'
  done
}
program_on_bus() { bus_clients "$1" | grep -x "$APP_PID" >/dev/null; } # all read: no SIGPIPE under pipefail

# The program used for a moment, the way a person would: the info window, the
# file-open dialog; then closed by its close box.
use_and_close() {
  xdotool windowactivate --sync "$WID" key ctrl+a
  find_window 10 --onlyvisible --name '^Інфо$' >/dev/null || fail "no info window"
  client_geometry "$WID"
  xdotool mousemove $((CX + 43)) $((CY + 37)) click 1
  DWID=$(find_window 15 --onlyvisible --name '^(Відкрити|Open)$' | head -n1) ||
    fail "the file-open dialog did not appear"
  xdotool windowactivate --sync "$DWID" key Escape
  eventually 10 hidden "$DWID" || fail "the dialog did not close"
  xdotool windowactivate --sync "$WID" key --clearmodifiers alt+F4
  wait_program_end
  check "$1: ends with exit code 0" test "$EXIT_CODE" = 0
  check "$1: nothing written into its home folder" test -z "$(find "$E2E_TMP/home" -mindepth 1 | head -n 3)"
  eventually 10 test -z "$(processes_of_program_home)" ||
    fail "$1: processes left after the end: $(processes_of_program_home)"
  echo "ok - $1: no process of it left"
}

# A session bus given by its address: the program is one of its clients.
session_bus=$DBUS_SESSION_BUS_ADDRESS
start_program
check "bus given by address: the program connects to it" eventually 20 program_on_bus "$session_bus"
use_and_close "bus given by address"
bus_answers() {
  dbus-send --bus="$1" --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetId >/dev/null
}
check "the session's bus runs on after the program" bus_answers "$session_bus"

# No bus at all, as on a bare X session.
without_session_bus
start_program
use_and_close "no bus"

# The user's bus in the runtime folder ($XDG_RUNTIME_DIR/bus, here the test's
# folder), with no address given: the program finds it.
start_bus "$E2E_TMP/bus"
start_program
check "bus in the runtime folder: the program connects to it" eventually 20 program_on_bus "$BUS_ADDRESS"
use_and_close "bus in the runtime folder"
echo "all passed"
