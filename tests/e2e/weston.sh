#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program in a Wayland session with Xwayland (weston), with Qt's Wayland
# plugin installed: it runs on X11 through Xwayland (Qt's Wayland plugin is
# not loaded), its player window is an X11 window at its stored size,
# collapsed and expanded, a WAV plays at the sound server, and an AVI's
# picture window is the program's (title, class, process, owner). Input is
# given to the outer X server, whose seat weston uses.
PROGRAM=$(realpath "$1")
source "$(dirname "$0")/lib.sh"
for tool in weston Xwayland; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 0; }
done
start_weston_session
start_sound_server

music=$E2E_TMP/music videos=$E2E_TMP/videos
mkdir -p "$music" "$videos"
make_tone "$music/tone.wav" 4
make_red_video "$videos/clip.avi" 4

start_program "$music"
maps=/proc/$APP_PID/maps
check "Qt's X11 plugin is loaded" grep -q libqxcb "$maps"
check "Qt's Wayland plugin is not loaded" test -z "$(grep libqwayland "$maps" || true)"
client_geometry "$WID"
check "the player is an X11 window of 232 x 50" test "${CW}x${CH}" = 232x50
check "the player's yellow shows on the screen" eventually 10 find_yellow
check "it shows 232 x 50 on the screen" test "${YW}x${YH}" = 232x50

# Expanded, the file list shows below the bar; collapsed, it goes again.
client_height_at_least() { client_geometry "$WID"; [ "$CH" -ge "$1" ]; }
client_height_within() { client_geometry "$WID"; [ "$CH" -ge "$1" ] && [ "$CH" -le "$2" ]; }
# The player may still be moving into its place, or weston still showing it
# in, when first seen: the click goes where its yellow has stood still at
# its full size for a moment. One that the window never saw (the height
# tells, given time enough for a busy machine) is sent again.
yellow_settled() {
  find_yellow && [ "${YW}x${YH}" = 232x50 ] || return 1
  local was="$YX $YY"
  sleep 0.3
  find_yellow && [ "${YW}x${YH}" = 232x50 ] && [ "$YX $YY" = "$was" ]
}
expand_by_click() {
  eventually 10 yellow_settled && screen_click $((YX + 12)) $((YY + 37))
  eventually 10 client_height_at_least 96 && return 0
  eventually 10 yellow_settled && screen_click $((YX + 12)) $((YY + 37))
  eventually 10 client_height_at_least 96
}
check "expanded: the client area holds the list (96 or more high)" expand_by_click
check "expanded: still 232 wide" test "$CW" = 232
screen_click $((YX + 12)) $((YY + 37))
# weston counts its shadow in the frame; the title bar measured without it
# is a little lower than the layout's, so the client area a little higher.
check "collapsed: 50 high again, or a few pixels more" eventually 10 client_height_within 50 56

# Picks a file in the file-open dialog: the open button, its full path typed.
pick() {
  screen_click $((YX + 43)) $((YY + 37))
  find_window 10 --onlyvisible --name '^(Відкрити|Open)$' >/dev/null ||
    fail "the file-open dialog did not appear"
  screen_type "$1"
  screen_key Return
  wait_title "Пісня: $(basename "$1")" || fail "the title does not name $(basename "$1")"
}
pick "$music/tone.wav"
screen_click $((YX + 12)) $((YY + 37))
eventually 10 client_height_at_least 96 || fail "the list did not show"
screen_click $((YX + 50)) $((YY + 57))
check "the WAV plays at the sound server" eventually 10 stream_plays tone.wav

pick "$videos/clip.avi"
screen_click $((YX + 50)) $((YY + 57))
find_picture_window || fail "no window for the picture"
check "the picture's window belongs to the program" picture_window_belongs "$VID"
echo "all passed"
