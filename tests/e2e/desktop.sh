#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program on a desktop with a panel (tint2) under openbox, on a 640 x 480
# screen: its one taskbar entry and window states, minimise and restore from
# the panel (with the info window, with a modal dialog), the title before the first caption refresh, staying inside the
# work area, and its ends by the entry's Close, by SIGHUP and without a display.
PROGRAM=$(realpath "$1")
WATCH=$(realpath "$2")
source "$(dirname "$0")/lib.sh"

# Without a display: one clear line and exit code 1.
set +e
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$PROGRAM" 2>&1); code=$?
set -e
check "no display: exit code 1 ($code)" test "$code" = 1
check "no display: one line saying so ($out)" test "$(wc -l <<<"$out")" = 1 -a -n "$(grep 'cannot open display' <<<"$out")"

E2E_SCREEN=640x480x24 start_display
start_panel
"$WATCH" >"$E2E_TMP/watch.log" &
E2E_PIDS+=($!)
timeout 5 bash -c "until grep -q ready '$E2E_TMP/watch.log'; do sleep 0.05; done"
start_program
wait_title 'Пісня: \*\.\.\. Лунограй' || fail "no caption refresh"

WID=$(printf '0x%x' "$WID") # as the window manager's lists write it
# Exactly one window of the program on the taskbar: titled with the
# application title; the player window is owned by it and kept off it.
entries=() owned=()
for w in $(client_windows); do
  if xprop -id "$w" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR; then owned+=("$w"); else entries+=("$w"); fi
done
check "one taskbar window (${entries[*]})" test ${#entries[@]} = 1
TB=${entries[0]}
check "taskbar window titled 'Лунограй 2007'" test "$(xdotool getwindowname "$TB")" = "Лунограй 2007"
check "taskbar window bears the 128 px icon" bash -c "xprop -id $TB _NET_WM_ICON | head -n1 | grep -q 'Icon (128 x 128)'"
check "taskbar window takes up nothing: 1 x 1, no frame" \
  test "$(xwininfo -id "$TB" | awk '/Width:|Height:/{printf "%s ", $2}')$(xprop -id "$TB" _NET_FRAME_EXTENTS | sed 's/.*= //')" = "1 1 0, 0, 0, 0"
check "only the player window besides it (${owned[*]} = $WID)" test "${owned[*]}" = "$WID"
check "player window skips the pager too" bash -c "xprop -id $WID _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_PAGER"
check "player window transient for the taskbar window" \
  test "$(xprop -id "$WID" WM_TRANSIENT_FOR | grep -o '0x[0-9a-f]*')" = "$TB"
check "WM_CLASS lunohrai, as the desktop entry's StartupWMClass" \
  bash -c "xprop -id $TB WM_CLASS | grep -q '\"lunohrai\", \"lunohrai\"' && grep -qx StartupWMClass=lunohrai '$(dirname "$0")/../../app/lunohrai.desktop'"

# Its title bar: moved and closed, nothing else; no window-menu icon.
actions=$(xprop -id "$WID" _NET_WM_ALLOWED_ACTIONS)
for a in CLOSE MOVE; do check "player window can $a" grep -q "_NET_WM_ACTION_$a" <<<"$actions"; done
for a in RESIZE MAXIMIZE_HORZ MAXIMIZE_VERT FULLSCREEN; do
  check "player window cannot $a" test -z "$(grep "_NET_WM_ACTION_$a" <<<"$actions" || true)"
done
check "Motif hints: move and close, border and title only" \
  test "$(xprop -id "$WID" _MOTIF_WM_HINTS | sed 's/.*= //')" = "0x3, 0x24, 0xa, 0x0, 0x0"

# The title is empty until the first caption refresh: no other title (such as
# the program's name) is ever shown while the window is mapped.
titles=$(awk -v w="$WID" '
  $1 == w && $2 == "map" { shown = 1 }
  $1 == w && $2 == "unmap" { shown = 0 }
  $1 == w && $2 == "name" { sub(/^[^ ]* name ?/, ""); name = $0; if (shown) print "[" name "]" }
  $1 == w && $2 == "map" { print "[" name "]" }' "$E2E_TMP/watch.log" | uniq | head -n 2 | tr -d '\n')
# (A window manager slower than the first tick maps it with the caption.)
check "titles while shown: empty, then the caption ($titles)" \
  grep -qx '\(\[\]\)\?\[Пісня: \*\.\.\. Лунограй\]' <<<"$titles"

# Inside the work area of the 640 x 480 screen above the panel, as near the
# stored place (458, 244) as that allows.
read -r _ _ AW AH _ < <(xprop -root _NET_WORKAREA | sed "s/.*= //; s/,//g")
client_geometry "$WID"
frame_extents "$WID"
L=$((CX - FL)) T=$((CY - FT)) R=$((CX + CW + FR)) B=$((CY + CH + FB))
check "work area above the panel ($AW x $AH)" test "$AW x $AH" = "640 x 450"
check "player window inside it ($L,$T - $R,$B)" test "$L" -ge 0 -a "$T" -ge 0 -a "$R" -le 640 -a "$B" -le "$AH"
check "moved only as far as needed: right edge on the screen's, top kept" test "$R,$T" = "640,244"

# The panel shows one entry, with the program icon's green play disc.
shot=$E2E_TMP/panel.png
screenshot "$shot"
convert "$shot" -crop 640x30+0+450 +repage "$E2E_TMP/strip.png"
runs=$(convert "$E2E_TMP/strip.png" -crop 640x1+0+27 +repage -depth 8 txt:- | awk '
  NR > 1 { c = ($0 ~ /#0000C0|#C00000/); if (c && !p) n++; p = c } END { print n + 0 }')
check "one entry on the panel ($runs)" test "$runs" = 1
green=$(convert "$E2E_TMP/strip.png" -crop 30x30+0+0 +repage -fx 'g>0.5&&r<0.5&&b<0.5' -format '%[fx:mean*w*h]' info: | cut -d. -f1)
check "the entry bears the icon ($green green pixels)" test "$green" -gt 5
check "the entry is the active one (blue)" test "$(pixel "$E2E_TMP/strip.png" 100 27)" = 0000C0

# Minimise from the panel hides both shown windows; restore brings back
# exactly those, with the window that was active active again.
xdotool windowactivate --sync "$WID" key ctrl+a
IWID=$(find_window 10 --onlyvisible --name '^Інфо$' | head -n1) || fail "no info window"
IWID=$(printf '0x%x' "$IWID")
check "info window owned as well" test "$(xprop -id "$IWID" WM_TRANSIENT_FOR | grep -o '0x[0-9a-f]*')" = "$TB"
check "info window off the taskbar and pager" bash -c "xprop -id $IWID _NET_WM_STATE | grep SKIP_TASKBAR | grep -q SKIP_PAGER"
# The panel's entry: left click activates or minimises, right click closes.
entry() { xdotool mousemove 100 465 click "$1"; }
iconic() { xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN; }

eventually 5 active_is "$IWID" || fail "the info window not active"
entry 1
check "minimised from the panel: both windows hidden" eventually 5 all_hidden "$WID" "$IWID"
check "taskbar window iconic" eventually 5 iconic "$TB"
entry 1
check "restored: both windows shown" eventually 5 all_shown "$WID" "$IWID"
check "restored: the info window, active before, active again" eventually 5 active_is "$IWID"
# The window manager's own minimise of the info window (openbox offers it
# whatever the hints say) takes the whole program down; the entry brings both
# back: no window is out of reach.
xdotool windowminimize "$IWID"
check "info window minimised: the program goes down" eventually 5 all_hidden "$WID" "$IWID"
entry 1
check "... and comes back from the entry" eventually 5 all_shown "$WID" "$IWID"
xdotool windowactivate --sync "$IWID" key alt+F4
check "the info window closed" eventually 5 hidden "$IWID"
eventually 5 active_is "$WID" || fail "the player window not active after the info window closed"
entry 1
check "minimised again: the player window hidden" eventually 5 hidden "$WID"
entry 1
check "restored: the player window shown" eventually 5 mapped "$WID"
eventually 5 active_is "$WID" || true
check "... and the info window, closed before, stays hidden" hidden "$IWID"

# A modal dialog goes down with the program and comes back with it, active.
client_geometry "$WID"
xdotool mousemove $((CX + 43)) $((CY + 37)) click 1
DWID=$(find_window 15 --all --onlyvisible --name '^(Відкрити|Open)$' | head -n1) || fail "no file dialog"
DWID=$(printf '0x%x' "$DWID")
check "the file dialog owned as well" test "$(xprop -id "$DWID" WM_TRANSIENT_FOR | grep -o '0x[0-9a-f]*')" = "$TB"
eventually 5 active_is "$DWID" || fail "the file dialog not active"
entry 1
check "minimised with the dialog up: both hidden" eventually 5 all_hidden "$WID" "$DWID"
entry 1
check "restored: the dialog and the player window shown" eventually 5 all_shown "$WID" "$DWID"
check "restored: the dialog active" eventually 5 active_is "$DWID"
xdotool key Escape
check "the dialog closed" eventually 5 hidden "$DWID"

# The entry's Close ends the program the orderly way.
entry 3
wait_program_end
check "the entry's Close gives exit code 0" test "$EXIT_CODE" = 0

# SIGHUP, as from a closing terminal, ends it the same way, without a box.
start_program
kill -HUP "$APP_PID"
wait_program_end
check "SIGHUP gives exit code 0" test "$EXIT_CODE" = 0
check "no message on SIGHUP" test -z "$(grep -v QStandardPaths "$E2E_TMP/program.log" || true)"
echo "all passed"
