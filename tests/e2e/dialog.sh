#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program's file-open dialog under X with a window manager, in a
# Ukrainian locale: it speaks Ukrainian, comes up centred a third of the way
# down the screen measured with its real frame, offers a close box and no
# minimise; a Cyrillic path typed into its name box is picked; entering a
# folder with a double click and double-clicking a file picks that file.
PROGRAM=$(realpath "$1")
source "$(dirname "$0")/lib.sh"
start_display
start_sound_server

# A Ukrainian locale of its own (the system need not have one generated).
mkdir -p "$E2E_TMP/locale"
localedef -i uk_UA -f UTF-8 "$E2E_TMP/locale/uk_UA.UTF-8" 2>/dev/null ||
  [ -e "$E2E_TMP/locale/uk_UA.UTF-8/LC_CTYPE" ] || fail "could not make the uk_UA.UTF-8 locale"
export LOCPATH=$E2E_TMP/locale LANG=uk_UA.UTF-8 LC_ALL=

music=$E2E_TMP/Музика
mkdir -p "$music/Пісні"
make_tone "$music/Пісні/інша.wav" 1
make_tone "$music/Пісні/тиша.wav" 1
# Cyrillic keys on the keyboard, so that typing them needs no remapping.
setxkbmap -layout us,ua 2>/dev/null || true
start_program "$music"
client_geometry "$WID"

dialog_up() {
  client_geometry "$WID"
  xdotool mousemove $((CX + 43)) $((CY + 37)) click 1
  DWID=$(find_window 5 --onlyvisible --name '^Відкрити$' | head -n1) ||
    fail "no file dialog titled in Ukrainian"
  DWID=$(printf '0x%x' "$DWID")
  xdotool windowactivate --sync "$DWID"
  eventually 5 active_is "$DWID" || fail "the file dialog is not active"
}

dialog_up
# Asked of the window manager (Motif hints): moved, resized and closed, but
# neither a minimise function nor a minimise button.
motif() { xprop -id "$DWID" _MOTIF_WM_HINTS | sed 's/.*= //; s/,//g'; }
read -r _ MWM_FUNCTIONS MWM_DECORATIONS _ < <(motif)
check "a close function, and a move" test $((MWM_FUNCTIONS & 0x24)) = $((0x24))
check "no minimise function" test $((MWM_FUNCTIONS & 0x8)) = 0
check "no minimise button" test $((MWM_DECORATIONS & 0x20)) = 0
placed() {
  local sw sh
  read -r sw sh < <(xdpyinfo | awk '/dimensions:/{split($2, a, "x"); print a[1], a[2]}')
  client_geometry "$DWID"
  frame_extents "$DWID"
  local w=$((CW + FL + FR)) h=$((CH + FT + FB))
  echo "# frame at $((CX - FL)),$((CY - FT)) size ${w}x${h}; wanted $(((sw - w) / 2)),$(((sh - h) / 3))"
  test $((CX - FL)) = $(((sw - w) / 2)) && test $((CY - FT)) = $(((sh - h) / 3))
}
check "centred, a third of the way down, frame included" eventually 5 placed
client_geometry "$WID"

# A Cyrillic path typed in full.
xdotool type --delay 60 "$music/Пісні/інша.wav"
xdotool key Return
check "a typed Cyrillic path is picked" wait_title "Пісня: інша.wav"

# One click on the open button brings the dialog back (nothing of the last
# one, such as its completion list, is left to take the click), in the
# folder of the last pick; ".." goes up to the music folder.
dialog_up
xdotool type --delay 10 ".."
xdotool key Return
sleep 0.5

# The row of the entry Qt selects when its name is typed: the middle of the
# highlighted (blue) pixels of the dialog, as ROW_X ROW_Y, and their height.
shot=$E2E_TMP/dialog.png
find_highlight() {
  client_geometry "$DWID"
  screenshot "$shot"
  # Pixels come as "x,y: (r,g,b) ...".
  read -r ROW_X ROW_Y ROW_H < <(convert "$shot" -crop "${CW}x${CH}+${CX}+${CY}" +repage -depth 8 txt:- |
    awk -F'[(),: ]+' 'NR > 1 {
      r = $3 + 0; g = $4 + 0; b = $5 + 0
      if (r < 110 && g > 100 && g < 180 && b > 170) { count[$2]++; xs[$2] += $1 }
    } END {
      # The widest band of rows full of highlight: the selected row.
      for (y in count) if (count[y] > most) { most = count[y]; at = y + 0 }
      if (most < 100) { print "0 0 0"; exit }
      top = at; while ((top - 1) in count && count[top - 1] > most / 2) top--
      bottom = at; while ((bottom + 1) in count && count[bottom + 1] > most / 2) bottom++
      printf "%d %d %d\n", xs[at] / count[at], (top + bottom) / 2, bottom - top + 1
    }')
  ROW_X=$((ROW_X + CX)) ROW_Y=$((ROW_Y + CY))
  test "$ROW_H" -gt 0
}
xdotool type --delay 10 "Пісні"
check "the typed folder's row is found" eventually 5 find_highlight
# A first click closes the name box's completion list, if it is up.
xdotool mousemove "$ROW_X" "$ROW_Y" click 1 sleep 0.6 click --repeat 2 --delay 80 1
sleep 0.8
# In the folder, the list has the keyboard: Home selects the first entry,
# "інша.wav"; "тиша.wav" lies on the row below it.
xdotool key Home
check "the first file's row is found" eventually 5 find_highlight
xdotool mousemove "$ROW_X" $((ROW_Y + ROW_H)) click --repeat 2 --delay 80 1
check "the double-clicked file is picked" wait_title "Пісня: тиша.wav"
check "the dialog is gone" eventually 5 hidden "$DWID"

xdotool windowactivate --sync "$WID" key --clearmodifiers alt+F4
wait_program_end
check "ends with exit code 0" test "$EXIT_CODE" = 0
echo "all passed"
