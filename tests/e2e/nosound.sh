#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# No sound output at all: no sound server answers and no ALSA device can be
# opened (an ALSA configuration that defines none, whatever cards the machine
# has). Playing a WAV gives the media layer's error box, once; the program
# goes on and the bar shows no play. Once a sound server runs where the
# program looks for one, the file clicked next plays there.
PROGRAM=$(realpath "$1")
source "$(dirname "$0")/lib.sh"
start_display

music=$E2E_TMP/music
mkdir -p "$music"
name=tone.wav
make_tone "$music/$name" 4
: >"$E2E_TMP/alsa.conf"
export ALSA_CONFIG_PATH=$E2E_TMP/alsa.conf
# The server's address is known, but nothing listens there yet.
socket=$E2E_TMP/pulse/native
export PULSE_SERVER=unix:$socket

start_program "$music"
client_geometry "$WID"
read_faces
GREY=("$PLAY" "$PAUSE" "$STOP")
open_dialog "$music/$name"
check "title names the chosen file" wait_title "Пісня: $name"
expand_list
click_entry
box_shows() { BOX=$(error_box); }
check "the error box shows" eventually 10 box_shows
boxes() { xdotool search --all --onlyvisible --name '^Лунограй 2007$' 2>/dev/null | while read -r w; do
  xprop -id "$w" WM_TRANSIENT_FOR | grep -q 'window id' && echo "$w"; done | wc -l; }
check "one error box, not more" test "$(boxes)" = 1
xdotool windowactivate --sync "$BOX" key Return
no_box() { ! error_box >/dev/null; }
check "the error box closes" eventually 10 no_box
check "the program goes on" kill -0 "$APP_PID"
check "the bar shows no play: Play, Pause and Stop greyed" faces_are --- 3000

start_sound_server "$socket"
click_entry
check "with a sound server, the next click plays: Play coloured" faces_are +-- 10000
check "the file plays at the sound server" eventually 10 stream_plays "$name"
echo "all passed"
