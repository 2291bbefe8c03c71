#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program under a second window manager, xfwm4, with the panel, on an
# 800 x 600 screen: the stored place kept where it fits, title bars with the
# close box and no minimise or maximise box, and minimise and restore from
# the panel.
PROGRAM=$(realpath "$1")
source "$(dirname "$0")/lib.sh"
E2E_SCREEN=800x600x24 E2E_WM=xfwm4 start_display
start_panel
start_program
WID=$(printf '0x%x' "$WID")

client_geometry "$WID"
frame_extents "$WID"
check "stored place (458, 244) kept on 800 x 600" test "$((CX - FL)),$((CY - FT))" = "458,244"
check "the player window active at start" test "$(printf '0x%x' "$(xdotool getactivewindow)")" = "$WID"

# The Author button shows the info window; both title bars: close, no
# minimise, no maximise.
client_geometry "$WID"
xdotool mousemove $((CX + 187)) $((CY + 37)) click 1
IWID=$(find_window 10 --all --onlyvisible --name '^Інфо$' | head -n1) || fail "no info window"
IWID=$(printf '0x%x' "$IWID")
for w in "$WID" "$IWID"; do
  actions=$(xprop -id "$w" _NET_WM_ALLOWED_ACTIONS)
  check "$w can be closed" grep -q _NET_WM_ACTION_CLOSE <<<"$actions"
  for a in MINIMIZE MAXIMIZE_HORZ RESIZE; do
    check "$w has no $a" test -z "$(grep "_NET_WM_ACTION_$a\b" <<<"$actions" || true)"
  done
done

# Minimise from the panel hides both; restore brings both back.
eventually 5 active_is "$IWID" || fail "the info window not active"
xdotool mousemove 100 585 click 1
check "minimised from the panel: both windows hidden" eventually 5 all_hidden "$WID" "$IWID"
xdotool mousemove 100 585 click 1
check "restored: both windows shown" eventually 5 all_shown "$WID" "$IWID"

xdotool mousemove 100 585 click 3
wait_program_end
check "the entry's Close gives exit code 0" test "$EXIT_CODE" = 0
echo "all passed"
