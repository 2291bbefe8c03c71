#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The info window and the player window on a desktop with a panel under
# openbox: showing the info window (Ctrl+A) raises it and makes it active,
# also right after the program came back from its taskbar entry; minimising
# and restoring from the entry keeps which window is on top and which is
# active.
PROGRAM=$(realpath "$1")
source "$(dirname "$0")/lib.sh"
E2E_SCREEN=640x480x24 start_display
start_panel
start_program
WID=$(printf '0x%x' "$WID")

# The panel's entry: a left click minimises the program, or restores it.
entry() { xdotool mousemove 100 465 click 1; }
# Whether window $1 lies above window $2 in the window manager's stacking.
above() {
  local order
  order=$(xprop -root _NET_CLIENT_LIST_STACKING | grep -o '0x[0-9a-f]*' | tr '\n' ' ')
  [[ "$order" == *"$2"*"$1"* ]]
}
on_top_and_active() { above "$1" "$2" && active_is "$1"; }
# What the window manager holds, for a failure's message.
desktop_state() {
  echo "active $(xprop -root _NET_ACTIVE_WINDOW | sed 's/.*# //'); stacking $(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //');" \
    "player $(xprop -id "$WID" WM_STATE | grep state:) $(xprop -id "$WID" _NET_WM_STATE | sed 's/.*= //');" \
    "info $(xprop -id "$IWID" WM_STATE | grep state:) $(xprop -id "$IWID" _NET_WM_STATE | sed 's/.*= //')"
}
# Fails with what the window manager holds when window $1 does not come to
# lie above $2 as the active window.
expect_on_top() { # expect_on_top <description> <window> <other>
  eventually 10 on_top_and_active "$2" "$3" || fail "$1 ($(desktop_state))"
  echo "ok - $1"
}
show_info() { xdotool windowactivate --sync "$WID" key ctrl+a; }
# Minimises the program from its entry and restores it.
down_and_up() {
  entry
  eventually 10 all_hidden "$WID" "$IWID" || fail "$1: not minimised"
  entry
  eventually 10 all_shown "$WID" "$IWID" || fail "$1: not restored"
}

show_info
IWID=$(find_window 10 --onlyvisible --name '^Інфо$' | head -n1) || fail "no info window"
IWID=$(printf '0x%x' "$IWID")
check "shown: the info window on top and active" eventually 10 on_top_and_active "$IWID" "$WID"

for round in 1 2 3; do
  down_and_up "info window active, round $round"
  check "restored ($round): the info window still on top and active" \
    eventually 10 on_top_and_active "$IWID" "$WID"
  # The player window taken to the front by a click on it.
  client_geometry "$WID"
  xdotool mousemove $((CX + 100)) $((CY + 10)) click 1
  check "clicked ($round): the player window on top and active" eventually 10 on_top_and_active "$WID" "$IWID"
  down_and_up "player window active, round $round"
  check "restored ($round): the player window still on top and active" \
    eventually 10 on_top_and_active "$WID" "$IWID"
  show_info
  check "Ctrl+A after the restore ($round): the info window on top and active" \
    eventually 10 on_top_and_active "$IWID" "$WID"
done

# Back by another road: the program minimised from its entry, then the player
# window activated (as a task switcher would): both come back, the player
# window on top and active; then Ctrl+A puts the info window there.
for round in 1 2 3; do
  client_geometry "$WID"
  xdotool mousemove $((CX + 100)) $((CY + 10)) click 1
  eventually 10 on_top_and_active "$WID" "$IWID" ||
    fail "the player window not taken to the front ($round)"
  entry
  eventually 10 all_hidden "$WID" "$IWID" || fail "not minimised ($round)"
  xdotool windowactivate --sync "$WID"
  check "activated from outside ($round): both shown" eventually 10 all_shown "$WID" "$IWID"
  expect_on_top "... the player window on top and active" "$WID" "$IWID"
  xdotool key ctrl+a
  expect_on_top "... then Ctrl+A: the info window on top and active" "$IWID" "$WID"
done
echo "all passed"
