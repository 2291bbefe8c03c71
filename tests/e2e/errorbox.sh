#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The error box under openbox shows its whole caption "Лунограй 2007": for a
# short message it is still as wide as the caption in the window manager's
# bold title font and the title bar's buttons need.
PROGRAM=$(realpath "$1")
source "$(dirname "$0")/lib.sh"
start_display
start_program
client_geometry "$WID"

# A typed name that does not exist: "File not found", a short message.
open_dialog "no such file"
BOX=$(eventually 15 error_box) || fail "no error box"

# The window manager's title font, as its settings name it, drawn the way
# fontconfig finds it for the title bar.
rc=/etc/xdg/openbox/rc.xml
font_setting() { sed -n '/<font place="ActiveWindow">/,/<\/font>/p' "$rc" | sed -n "s:.*<$1>\(.*\)</$1>.*:\1:p" | head -n1; }
face=$(font_setting name) size=$(font_setting size) weight=$(font_setting weight)
file=$(fc-match -f '%{file}' "${face:-sans}:${weight:-bold}")
caption=$(convert -font "$file" -density 96 -pointsize "${size:-8}" label:'Лунограй 2007' -trim -format '%w' info:)

client_geometry "$BOX"
frame_extents "$BOX"
outer=$((CW + FL + FR))
# Beside the label: the icon and up to three buttons, each about as wide as
# the title bar is high.
need=$((caption + 4 * FT))
check "the box's width $outer holds its caption ($caption px in ${face:-sans} ${size:-8} ${weight:-bold}) and the buttons: $need" \
  test "$outer" -ge "$need"

# OK closes it, and the program goes on.
xdotool windowactivate --sync "$BOX" key Return
check "the box closed" eventually 10 hidden "$BOX"
check "the player window shown" mapped "$WID"
echo "all passed"
