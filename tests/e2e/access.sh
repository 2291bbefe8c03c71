#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A screen reader's view of the real program: with a private session bus and
# the accessibility bus, the tree read over AT-SPI gives every control of
# both windows its role, name, states and actions; Tab and the bar's Left and
# Right move the focus there too, and every change is told as it happens.
# A file is chosen through the open button's Press action, played from its
# entry by Tab and Enter, and then the bar's Press actions alone play on,
# pause, stop and play it again: the sound server's stream and the bar's
# states in the tree follow. The Exit button's Press ends the program.
PROGRAM=$(realpath "$1")
source "$(dirname "$0")/lib.sh"
start_accessible_desktop 60

start_program "$music"
client_geometry "$WID"
button="push button"
check "the player window is a frame named by its title" \
  eventually 10 a11y_is frame "Пісня: *... Лунограй" +showing

# What the program tells a screen reader as it happens: focus, enabled
# states and names, a line each.
events_log=$E2E_TMP/events.log
: >"$events_log"
$A11Y events "$APP_PID" >"$events_log" 2>"$E2E_TMP/events.err" &
E2E_PIDS+=($!)
check "the event listener is ready" eventually 10 grep -q listening "$events_log"
events_now() { wc -l <"$events_log"; }
# Whether a line was told after the first <n> lines of the log.
told_since() { tail -n +$(($1 + 1)) "$events_log" | grep -qxF "$2"; }
focus_lines() { grep '^focused|' "$events_log" || true; }

# Checks the controls of a table on stdin against one reading of the tree:
# role | name | states | actions | description, a control a line.
check_controls() {
  local role label states actions description
  a11y_tree >"$E2E_TMP/tree.txt"
  A11Y_SNAPSHOT=$E2E_TMP/tree.txt
  while IFS='|' read -r role label states actions description; do
    # shellcheck disable=SC2086
    check "$role '$label' $states" a11y_is "$role" "$label" $states
    check "$role '$label' actions '$actions'" test "$(a11y_field "$role" "$label" 6)" = "$actions"
    check "$role '$label' description" test "$(a11y_field "$role" "$label" 4)" = "$description"
  done
  A11Y_SNAPSHOT=
}
check_controls <<'TABLE'
push button|Автор|+showing +enabled -focusable|Press|
push button|Показати список|+showing +enabled -focusable|Press|
push button|Сховати список|-showing -focusable|Press|
push button|Відкрити файл|+showing +enabled -focusable|Press|
list|Файли|+showing +focusable||Для вибору файла чолкніть на ньому два рази
animation|Пошук файлів|+showing +animated||
text|Ім’я файлу|+showing +focusable +editable|SetFocus|
tool bar|Відтворення|+showing +focusable|SetFocus|
push button|Відтворити|+showing +focusable -enabled|Press|
push button|Пауза|+showing +focusable -enabled|Press|
push button|Стоп|+showing +focusable -enabled|Press|
TABLE
check "the file-name line reads as it stands" test "$(a11y_field text "Ім’я файлу" 7)" = "*... Лунограй"

# A greyed bar button's Press does what a click does: nothing, and no error
# box. The presses run in order, so once the info window is up the Play
# press is done.
a11y_press "$button" "Відтворити"
a11y_press "$button" "Автор"
check "the info window is a dialog named Інфо" eventually 10 a11y_is dialog "Інфо" +showing +active
no_error_box() { ! error_box >/dev/null; }
check "no error box for the greyed Play" no_error_box
check_controls <<'TABLE'
image|Фото|+showing||Місце для фотографії: сіре слово «Фото» навскіс на білому полі
label|Лунограй|+showing||
label|2007|+showing||
push button|Закрити|+showing +enabled -focusable|Press|
TABLE
check "the info window holds two panels" test "$(a11y_tree | grep -c '^[0-9]*|panel|')" -ge 2

# The close button's Press: the info window goes, Exit stands in Author's place.
a11y_press "$button" "Закрити"
check "the info window closed" eventually 10 a11y_is dialog "Інфо" -showing
check "Exit shown, named by its caption" eventually 10 a11y_is "$button" "Вихід" +showing +enabled
check "Author hidden" a11y_is "$button" "Автор" -showing

# Focus: Tab reaches the file-name line and the bar, whose focused button
# takes the focus; Left and Right move it from button to button.
xdotool windowactivate --sync "$WID"
# The bar takes the focus first, then its focused button does.
focus_settled_after() { test "$(focus_lines | wc -l)" -gt "$1" && test "$(focus_lines | tail -n1)" != "focused|tool bar|Відтворення|1"; }
tab_to_bar() {
  local _ before
  for _ in $(seq 9); do
    before=$(focus_lines | wc -l)
    xdotool key Tab
    eventually 5 focus_settled_after "$before" || continue
    focus_lines | grep -qxF "focused|text|Ім’я файлу|1" &&
      test "$(focus_lines | tail -n1)" = "focused|$button|Відтворити|1" && return 0
  done
  return 1
}
tab_to_bar || { cat "$events_log" "$E2E_TMP/events.err" >&2; fail "Tab: the file-name line, then the bar's Play take the focus"; }
check "Play focused in the tree" a11y_is "$button" "Відтворити" +focused
last_focus_is() { test "$(focus_lines | tail -n1)" = "focused|$button|$1|1"; }
xdotool key Right
check "Right: Pause takes the focus" eventually 5 last_focus_is "Пауза"
xdotool key Right
check "Right: Stop takes the focus" eventually 5 last_focus_is "Стоп"
xdotool key Left
check "Left: Pause takes the focus again" eventually 5 last_focus_is "Пауза"
check "Pause focused in the tree, Play not" a11y_is "$button" "Пауза" +focused
check "Play not focused" a11y_is "$button" "Відтворити" -focused

# The open button's Press opens the dialog; the chosen file names the frame.
a11y_press "$button" "Відкрити файл"
choose_in_dialog "$music/$name"
check "the frame follows the title" eventually 10 a11y_is frame "Пісня: $name" +showing
title_told() { grep -q "^name|frame|.*|Пісня: $name\$" "$events_log"; }
check "the new title is told" eventually 10 title_told
check "the file-name line reads the file's name" eventually 10 test "$(a11y_field text "Ім’я файлу" 7)" = "$name"

# Expand by its Press; Tab to the list and Enter on its entry play it,
# without a pointer.
a11y_press "$button" "Показати список"
check "collapse shown" eventually 10 a11y_is "$button" "Сховати список" +showing
check "expand hidden" a11y_is "$button" "Показати список" -showing
check "the entry is a list item named by the file" a11y_is "list item" "$name" +selected
tab_to_entry() {
  local _ before
  for _ in $(seq 6); do
    case $(focus_lines | tail -n1) in "focused|list|Файли|1" | "focused|list item|$name|1") return 0 ;; esac
    before=$(focus_lines | wc -l)
    xdotool key Tab
    eventually 5 focus_settled_after "$before" || true
  done
  return 1
}
xdotool windowactivate --sync "$WID"
check "Tab: the file list takes the focus" tab_to_entry
xdotool key Return
check "playing: a stream at the sound server" eventually 15 stream_is no
check "Play enabled" eventually 10 a11y_is "$button" "Відтворити" +enabled
check "Pause and Stop greyed" a11y_is "$button" "Пауза" -enabled
check "Stop greyed" a11y_is "$button" "Стоп" -enabled

# The bar's Press actions alone from here on.
bar_is() { # bar_is <Play> <Pause> <Stop>, each +enabled or -enabled
  a11y_is "$button" "Відтворити" "$1" && a11y_is "$button" "Пауза" "$2" && a11y_is "$button" "Стоп" "$3"
}
since=$(events_now)
a11y_press "$button" "Відтворити"
check "Play: Play greyed, Pause and Stop enabled" eventually 10 bar_is -enabled +enabled +enabled
check "Play: the changes are told" eventually 10 told_since "$since" "enabled|$button|Пауза|1"
check "Play: Stop told enabled" told_since "$since" "enabled|$button|Стоп|1"
check "Play: Play told greyed" told_since "$since" "enabled|$button|Відтворити|0"
check "Play: the stream plays on" stream_is no
a11y_press "$button" "Пауза"
check "Pause: the stream is held" eventually 10 stream_is yes
check "Pause: Play enabled" eventually 10 bar_is +enabled +enabled +enabled
a11y_press "$button" "Відтворити"
check "Play after Pause: the stream plays" eventually 10 stream_is no
check "Play after Pause: Play greyed" eventually 10 bar_is -enabled +enabled +enabled
since=$(events_now)
a11y_press "$button" "Стоп"
check "Stop: the stream is held" eventually 10 stream_is yes
check "Stop: Play enabled, Pause and Stop greyed" eventually 10 bar_is +enabled -enabled -enabled
check "Stop: the changes are told" eventually 10 told_since "$since" "enabled|$button|Стоп|0"
check "Stop: Pause told greyed" told_since "$since" "enabled|$button|Пауза|0"
check "Stop: Play told enabled" told_since "$since" "enabled|$button|Відтворити|1"
a11y_press "$button" "Відтворити"
check "Play alone plays the stopped file again" eventually 10 stream_is no
check "Play: Play greyed, Pause and Stop enabled again" eventually 10 bar_is -enabled +enabled +enabled

# The Exit button's Press ends the program quietly.
a11y_press "$button" "Вихід"
wait_program_end
check "Exit's Press ends the program with exit code 0" test "$EXIT_CODE" = 0
echo "all passed"
