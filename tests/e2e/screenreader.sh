#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A screen reader runs: the accessibility bus of a private session says so
# (org.a11y.Status ScreenReaderEnabled), and what a reader hears is read over
# AT-SPI. Tab reaches every shown button of the player window after the bar;
# Space on the open button opens the file-open dialog; the list's focus names
# the chosen file, Enter plays it, Space on the bar's Pause pauses; the
# command menu opens on its first item, its items named
# by caption with the shortcut as key binding; Author by Space opens the info
# window with the focus on its close button, and Space there closes it. Every
# object told to take the focus is one its parent lists. When the status
# goes off, the player's own cycle is back: list, file-name line, bar.
PROGRAM=$(realpath "$1")
source "$(dirname "$0")/lib.sh"
start_accessible_desktop 30
screen_reader_status true

start_program "$music"
button="push button"
log=$E2E_TMP/watch.log
$A11Y watch "$APP_PID" >"$log" 2>"$E2E_TMP/watch.err" &
E2E_PIDS+=($!)
check "the event listener is ready" eventually 10 grep -q listening "$log"
check "the speed buttons take the focus" eventually 10 a11y_is "$button" "Відкрити файл" +focusable
check "the hidden collapse button is not shown" a11y_is "$button" "Сховати список" -showing

# The objects that took the focus, "role|name" a line, in order; the bar
# tells its own focus before its focused button's.
focused() { awk -F'|' '$1 == "object:state-changed:focused" && $5 == 1 && $2 != "tool bar" { print $2 "|" $3 }' "$log"; }
focus_count() { focused | wc -l; }
last_focus_is() { test "$(focused | tail -n1)" = "$1"; }
# Presses a key and waits for the focus to move.
key_moves_focus() { # key_moves_focus <key>
  local before; before=$(focus_count)
  xdotool key "$1"
  eventually 5 test "$(focus_count)" -gt "$before"
  sleep 0.3 # a part's focus (the bar's button, the list's entry) follows its owner's
}
# Tabs <n> times, then prints the objects that took the focus meanwhile.
tab_cycle() {
  local since _; since=$(focus_count)
  for _ in $(seq "$1"); do key_moves_focus Tab || true; done
  focused | tail -n +$((since + 1))
}

xdotool windowactivate --sync "$WID"
check "the file list has the focus" eventually 10 a11y_is list Файли +focused
cycle=$(tab_cycle 7)
expected="text|Ім’я файлу
$button|Відтворити
$button|Показати список
$button|Відкрити файл
$button|Автор
list|Файли
text|Ім’я файлу"
[ "$cycle" = "$expected" ] || { printf 'cycle:\n%s\n' "$cycle" >&2; fail "Tab: list, line, bar, expand, open, Author, list"; }
echo "ok - Tab reaches every shown button after the bar"

# Space on the focused open button opens the file-open dialog.
for _ in 1 2 3 4; do last_focus_is "$button|Відкрити файл" && break; key_moves_focus Tab || true; done
check "the open button has the focus" eventually 5 last_focus_is "$button|Відкрити файл"
xdotool key space
choose_in_dialog "$music/$name"
check "the chosen file is in the list" eventually 10 a11y_is "list item" "$name" +selected

# Back in the player, Tab to the list: the entry is told by name.
xdotool windowactivate --sync "$WID"
for _ in $(seq 8); do last_focus_is "list item|$name" && break; key_moves_focus Tab || true; done
check "the list's focus names the chosen file" last_focus_is "list item|$name"

# Enter plays the entry; on the bar, Right and Space pause it.
xdotool key Return
check "Enter plays the file" eventually 15 stream_is no
key_moves_focus Tab || true
key_moves_focus Tab || true
check "the bar's Play has the focus" eventually 5 last_focus_is "$button|Відтворити"
key_moves_focus Right || true
check "Right: Pause has the focus" eventually 5 last_focus_is "$button|Пауза"
xdotool key space
check "Space on Pause pauses" eventually 10 stream_is yes

# The command menu by Shift+F10: a menu whose first item takes the focus;
# items named by caption alone; the key binding is access key, the keys from
# outside the menu (none) and shortcut, as screen readers read it.
menu=$E2E_TMP/menu.txt
$A11Y menu "$APP_PID" >"$menu" 2>"$E2E_TMP/menu.err" &
E2E_PIDS+=($!)
eventually 10 grep -q listening "$menu"
xdotool key shift+F10
check "the menu opens on its first item" eventually 10 last_focus_is "menu item|Анімал STOP"
check "the menu is told shown" grep -q '^object:state-changed:showing|popup menu|.*|1$' "$log"
check "the menu's entries are read" eventually 10 grep -q '^menu item|Вихід' "$menu"
expected_menu="menu item|Анімал STOP|S;;Ctrl+Z|0
menu item|Анімал START|T;;Ctrl+S|1
menu item|Автор|;;Ctrl+A|2
separator|||3
menu item|Вихід|;;Ctrl+X|4"
[ "$(grep -v -e '^listening' -e '^popup menu' "$menu")" = "$expected_menu" ] ||
  { cat "$menu" >&2; fail "menu items: named by caption, shortcut as key binding"; }
echo "ok - menu items named by caption, shortcuts as key bindings"
xdotool key Down
check "Down: the next item is told" eventually 5 last_focus_is "menu item|Анімал START"
xdotool key Escape
check "Escape: Pause has the focus again" eventually 5 last_focus_is "$button|Пауза"

# Author by Space: the info window opens on its close button; Space closes
# it, and Exit, in Author's place, has the focus.
for _ in $(seq 8); do last_focus_is "$button|Автор" && break; key_moves_focus Tab || true; done
check "Author has the focus" last_focus_is "$button|Автор"
xdotool key space
check "the info window is shown" eventually 10 a11y_is dialog "Інфо" +showing +active
check "its close button has the focus" eventually 10 last_focus_is "$button|Закрити"
xdotool key space
check "the info window closed" eventually 10 a11y_is dialog "Інфо" -showing
check "Exit has the focus" eventually 10 last_focus_is "$button|Вихід"

# Every object told to take the focus is one its parent lists.
unlisted=$(awk -F'|' '$1 == "object:state-changed:focused" && $5 == 1 && $4 < 0' "$log")
[ -z "$unlisted" ] || { echo "$unlisted" >&2; fail "every focused object has an index in its parent"; }
echo "ok - every focused object has an index in its parent ($(focus_count) focus events)"

# The reader stops: the buttons take the focus no more, and the cycle is
# the player's own (the bar keeps its mark on Pause).
screen_reader_status false
check "the speed buttons no longer take the focus" eventually 10 a11y_is "$button" "Відкрити файл" -focusable
check "the focus left Exit for the list" eventually 10 last_focus_is "list item|$name"
cycle=$(tab_cycle 4)
expected="text|Ім’я файлу
$button|Пауза
list|Файли
list item|$name
text|Ім’я файлу"
[ "$cycle" = "$expected" ] || { printf 'cycle:\n%s\n' "$cycle" >&2; fail "status off: list, line, bar"; }
echo "ok - status off: the tab cycle is the player's own"
screen_reader_status true
check "status on again: the speed buttons take the focus" eventually 10 a11y_is "$button" "Відкрити файл" +focusable
screen_reader_status false
check "and off: they do not" eventually 10 a11y_is "$button" "Відкрити файл" -focusable
xdotool key ctrl+x
wait_program_end
check "Ctrl+X ends the program with exit code 0" test "$EXIT_CODE" = 0
echo "all passed"
