#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program's commands under X: the command menu on a right click, the
# info window (centred, its picture and its bold texts, its close button turning
# "Автор" into "Вихід"), Ctrl+Z hiding the animation and Ctrl+X ending.
PROGRAM=$(realpath "$1")
source "$(dirname "$0")/lib.sh"
start_display
start_program
client_geometry "$WID"
PX=$CX PY=$CY

# Pixels of a colour-ish in a rectangle of a screenshot (R, G, B ranges).
count_colour() { # count_colour <png> <w>x<h>+<x>+<y> <fx-expression>
  convert "$1" -crop "$2" +repage -fx "$3" -format '%[fx:mean*w*h]' info: | cut -d. -f1
}

# A right click opens the command menu with its corner at the pointer.
shot=$E2E_TMP/shot.png
xdotool mousemove $((PX + 100)) $((PY + 10)) click 3
check "menu below and right of the pointer" eventually 5 screen_pixel_is_not $((PX + 110)) $((PY + 20)) FFFF00
xdotool key Escape
check "the menu closes" eventually 5 screen_pixel_is $((PX + 110)) $((PY + 20)) FFFF00

# Ctrl+A shows the info window, centred on the screen (once the window
# manager has framed it, by its frame).
xdotool windowactivate --sync "$WID" key ctrl+a
IWID=$(find_window 10 --onlyvisible --name '^Інфо$' | head -n1) || fail "no info window"
info_centred() {
  client_geometry "$IWID"
  frame_extents "$IWID"
  W=$((CW + FL + FR)) H=$((CH + FT + FB))
  test "$((CX - FL)),$((CY - FT))" = "$(((1024 - W) / 2)),$(((768 - H) / 2))"
}
check "info window centred" eventually 5 info_centred
check "info client 239 x 142" test "$CW x $CH" = "239 x 142"
screenshot "$shot"
check "silver panel" test "$(pixel "$shot" $((CX + 120)) $((CY + 20)))" = C0C0C0
check "the picture's white field in its panel" test "$(pixel "$shot" $((CX + 6 + 8 + 8 + 3)) $((CY + 4 + 6 + 6 + 3)))" = FFFFFF
purple=$(count_colour "$shot" "88x22+$((CX + 134))+$((CY + 44))" 'r>0.3&&r<0.7&&g<0.2&&b>0.3&&b<0.7')
check "purple name Лунограй drawn ($purple pixels)" test "$purple" -gt 20
# The chancery face has no bold style; its bold texts are drawn emboldened.
# Dark pixels of each text, and at least how many: about midway between the
# face's regular strokes and its emboldened ones.
while read -r text box least; do
  dark=$(count_colour "$shot" "$box" '(r+g+b)/3<0.5')
  check "$text drawn bold ($dark dark pixels)" test "$dark" -gt "$least"
done <<EOF
Лунограй 88x22+$((CX + 6 + 128))+$((CY + 4 + 40)) 245
2007 41x22+$((CX + 6 + 152))+$((CY + 4 + 72)) 120
Закрити 91x16+$((CX + 6 + 120 + 3))+$((CY + 4 + 104 + 3)) 285
EOF

# The close button hides it and puts "Вихід" in maroon in place of "Автор".
xdotool mousemove $((CX + 6 + 120 + 48)) $((CY + 4 + 104 + 11)) click 1
info_hidden() { test -z "$(xdotool search --onlyvisible --name '^Інфо$' || true)"; }
check "info window hidden" eventually 5 info_hidden
maroon_exit_drawn() {
  screenshot "$shot"
  maroon=$(count_colour "$shot" "85x22+$((PX + 145))+$((PY + 26))" 'r>0.35&&r<0.65&&g<0.15&&b<0.15')
  test "$maroon" -gt 20
}
check "Exit button in maroon" eventually 5 maroon_exit_drawn

# Ctrl+Z stops and hides the animation: the window's yellow shows there.
xdotool windowactivate --sync "$WID" key ctrl+z
check "yellow where the animation was" eventually 5 screen_pixel_is $((PX + 12)) $((PY + 13)) FFFF00

# Ctrl+X ends the program with exit code 0.
xdotool windowactivate --sync "$WID" key ctrl+x
wait_program_end
check "Ctrl+X ends with exit code 0" test "$EXIT_CODE" = 0
echo "all passed"
