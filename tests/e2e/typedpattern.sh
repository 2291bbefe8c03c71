#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A pattern typed into the real program's file-open dialog under openbox
# filters the dialog's view, and the dialog stays up: after "*.wav" and Enter
# the last entry of the view is the one WAV file of the folder, which is then
# picked from the view with the keyboard.
PROGRAM=$(realpath "$1")
source "$(dirname "$0")/lib.sh"
start_display
work=$E2E_TMP/music
mkdir -p "$work/sub"
touch "$work/a.wav" "$work/b.mp3" "$work/c.mp3"
start_program "$work"
client_geometry "$WID"
wait_title 'Пісня: \*\.\.\. Лунограй' || fail "no caption refresh"

open_dialog "*.wav"
# Back from the name box into the view, to its last entry, and Open.
xdotool key shift+Tab End Return
check "the dialog stayed up, showing only the WAV file: it is picked" wait_title '^Пісня: a\.wav$'
check "the dialog closed with the pick" eventually 10 hidden "$DWID"

# A pattern whose folder does not exist cannot be shown: it reaches the file
# list, which reports the folder it cannot enter.
open_dialog "nowhere/*.mp3"
BOX=$(eventually 15 error_box) || fail "no error box for a pattern in a missing folder"
xdotool windowactivate --sync "$BOX" key Return
check "the player window's title unchanged" wait_title '^Пісня: a\.wav$'
echo "all passed"
