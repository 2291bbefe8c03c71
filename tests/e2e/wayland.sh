#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program where no X server exists: weston without Xwayland. It runs on
# Qt's Wayland plugin; the player window shows, the file-open dialog picks,
# a WAV plays at the sound server, a video's picture shows in a window of
# its own (a frame with a close box, drawn by the host) whose close box stops
# the play, and closing the player ends the program. (Wayland lets no program place its windows: placement is not
# checked.) Input is given to the outer X server, whose seat weston uses.
PROGRAM=$(realpath "$1")
source "$(dirname "$0")/lib.sh"
command -v weston >/dev/null || { echo "SKIP: weston is not installed"; exit 0; }
E2E_XWAYLAND=0 start_weston_session
start_sound_server

music=$E2E_TMP/music videos=$E2E_TMP/videos
mkdir -p "$music" "$videos" "$E2E_TMP/home"
make_tone "$music/tone.wav" 4
make_red_video "$videos/clip.avi" 10

(cd "$music" && exec env HOME="$E2E_TMP/home" XDG_RUNTIME_DIR="$E2E_TMP" "$PROGRAM") \
  >"$E2E_TMP/program.log" 2>&1 &
APP_PID=$!
check "the player window shows" eventually 20 find_yellow
check "it shows 232 x 50" test "${YW}x${YH}" = 232x50
check "Qt's Wayland plugin runs it" grep -q libqwayland "/proc/$APP_PID/maps"

# Picks a file: the open button, then its full path typed into the dialog
# once the dialog shows.
pick() {
  local before=$E2E_TMP/before.png
  screen_shot "$before"
  screen_click $((YX + 43)) $((YY + 37))
  eventually 10 screen_changed "$before" 20000 || fail "the file-open dialog did not show"
  screen_type "$1"
  screen_key Return
  eventually 10 find_yellow || fail "the player window went"
}
pick "$music/tone.wav"
screen_click $((YX + 12)) $((YY + 37))
list_shows() { local s=$E2E_TMP/list.png; screen_shot "$s"; test "$(pixel "$s" $((YX + 100)) $((YY + 70)))" = C0C0C0; }
check "expanded: the file list shows" eventually 10 list_shows
screen_click $((YX + 50)) $((YY + 57))
check "the WAV plays at the sound server" eventually 10 stream_plays tone.wav

pick "$videos/clip.avi"
screen_click $((YX + 50)) $((YY + 57))
check "the picture shows in a window of its own" eventually 10 find_red
check "the picture's window has the picture's size" test "${RW}x${RH}" = 160x120
check "the video's sound plays" eventually 10 stream_plays clip.avi
# The frame's close box, at the right end of its title bar above the picture.
screen_click $((RX + RW - 12)) $((RY - 12))
no_red() { ! find_red; }
check "the close box closes the picture's window" eventually 10 no_red
check "the program goes on" kill -0 "$APP_PID"
some_stream_corked() { sound_pactl list sink-inputs | grep 'Corked: yes' >/dev/null; }
check "the play stopped: its sound stream is corked" eventually 5 some_stream_corked

# The player's own close box, at the right end of the title bar the toolkit
# draws above the yellow client area, ends the program.
screen_click $((YX + YW - 15)) $((YY - 16))
wait_program_end
check "closing the player ends the program with exit code 0" test "$EXIT_CODE" = 0
echo "all passed"
