#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A blind user's road with the screen reader itself: Orca runs against a
# private accessibility bus (the status set as the desktop sets it, a private
# sound server for its speech), and what it speaks is read from its debug
# log. By keyboard alone: Tab to the open button, Space, the file's path into
# the dialog; Tab to the list and Enter plays the file; Tab to the bar, Right
# to Pause and Space pauses; Shift+F10 opens the menu, Escape closes it; Tab
# to Author and Space shows the info window, Space on its close button closes
# it. At each step Orca must have said what a user needs to hear.
# Usage: orca.sh <program> [file to keep the spoken lines in]; exits with 77
# where Orca is not installed.
PROGRAM=$(realpath "$1")
SPOKEN_COPY=${2:-}
source "$(dirname "$0")/lib.sh"
# Orca at times stalls for a while on a call over the accessibility bus.
STEP_SECONDS=${STEP_SECONDS:-40}
command -v orca >/dev/null || { echo "orca is not installed: skipped"; exit 77; }
start_accessible_desktop 60
screen_reader_status true

# Orca with a home, settings and speech server of its own.
orca_home=$E2E_TMP/orca-home
mkdir -p "$orca_home/run"
chmod 700 "$orca_home/run"
debug=$E2E_TMP/orca-debug.out
# No braille display, no key echo: Orca answers each key over the
# accessibility bus at once (the toolkit holds a key until Orca answered, and
# an answer that comes too late may be taken for another key's). No
# first-start questions.
mkdir -p "$orca_home/prefs"
cat >"$orca_home/prefs/user-settings.conf" <<'JSON'
{"general": {"enableBraille": false, "enableBrailleMonitor": false, "enableKeyEcho": false,
             "firstStart": false},
 "pronunciations": {}, "keybindings": {},
 "profiles": {"default": {"profile": ["Default", "default"]}}}
JSON
HOME=$orca_home XDG_RUNTIME_DIR=$orca_home/run GSETTINGS_BACKEND=memory \
  orca --replace -u "$orca_home/prefs" --debug-file="$debug" >"$E2E_TMP/orca.log" 2>&1 &
ORCA_PID=$!
E2E_PIDS+=($!)
# Orca writes its log through a buffer: what it said is read once it has
# ended, each line with the time Orca said it, and each step takes what was
# said from its start to the next step's.
spoken() { sed -n "s/^\([0-9:.]*\) - SPEECH OUTPUT: '\(.*\)' *{'established.*$/\1|\2/p" "$debug"; }
sleep 8
check "Orca runs" kill -0 "$ORCA_PID"

steps=$E2E_TMP/steps
: >"$steps"
now() { date +%H:%M:%S.%6N; }
# Whether the file's stream at the sound server is held ("yes") or plays
# ("no"): Orca's speech has a stream of its own there.
file_stream_is() {
  test "$(pactl list sink-inputs | awk -v file="\"$name\"" '
    /Corked:/ { corked = $2 }
    /media.name = / && index($0, file) { print corked; exit }')" = "$1"
}
# A check that does not end the run: the road goes on, so that the run tells
# what Orca said at every step.
failed=0
soft() { # soft <description> <command...>
  local what=$1; shift
  if "$@"; then echo "ok - $what"; else echo "not ok - $what"; failed=1; fi
}
# A step: its start, what it is, and the texts Orca is to say in it.
step() { # step <what> <text>...
  local what=$1 text; shift
  printf '%s|%s' "$(now)" "$what" >>"$steps"
  for text; do printf '|%s' "$text" >>"$steps"; done
  echo >>"$steps"
}
# A key, and time to speak. The toolkit holds each key until Orca has
# answered for it over the accessibility bus; an answer that comes too late
# (Orca busy speaking) lets the held keys go, and a later answer may then be
# taken for another key, which is lost. So the key goes down, Orca speaks
# what it did, and only then does it come up (before the X server's
# automatic repeat, 660 ms).
press() { xdotool keydown "$1"; sleep 0.3; xdotool keyup "$1"; sleep 1.7; }
# A step made of keys, pressed one after the other with time to speak.
hear() { # hear <what> "<keys>" <text>...
  local what=$1 keys=$2 k; shift 2
  step "$what" "$@"
  for k in $keys; do press "$k"; done
}

step "start: the window and the list" "frame" "Файли" "list"
start_program "$music"
xdotool windowactivate --sync "$WID"
sleep 3
# The line comes with all its text selected, and over AT-SPI it gives that
# selection whole (0 to 13, "*... Лунограй"); Orca 43 still speaks a selection
# on focus one character short ("*... Луногра selected", "tone.wa selected").
hear "Tab: the file-name line, an editable text with its text" Tab "Ім’я файлу text" "*... Луногра"
hear "Tab: the bar and its Play" Tab "Відтворення tool bar" "Відтворити push button"
hear "Tab: the expand button" Tab "Показати список push button"
hear "Tab: the open button" Tab "Відкрити файл push button"
step "Space: the file-open dialog"
press space
# The path typed at a pace at which each key's round over the accessibility
# bus (to Orca and back) ends before the next: a key answered late may be
# taken for another and lost.
DWID=$(find_window 10 --onlyvisible --name '^(Відкрити|Open)$' | head -n1) ||
  fail "the file-open dialog did not appear"
sleep 2
xdotool type --delay 250 "$music/$name"
sleep 1
press Return
soft "the chosen file is in the list" eventually 10 a11y_is "list item" "$name" +selected
xdotool windowactivate --sync "$WID"
sleep 2
hear "Tab, Tab: Author, then the list names the chosen file" "Tab Tab" "Автор push button" "$name"
step "Enter plays the file"
press Return
soft "Enter plays the file" eventually 15 file_stream_is no
hear "Tab, Tab: the line with the file's name, the bar" "Tab Tab" "$name" "Відтворення tool bar"
hear "Right: Pause" Right "Пауза push button"
step "Space pauses"
press space
soft "Space on Pause pauses" eventually 15 file_stream_is yes
hear "Shift+F10: the menu and its first item with its shortcut" shift+F10 "Анімал STOP" "Ctrl+Z"
hear "Down: the next item" Down "Анімал START"
hear "Escape: back in the player" Escape
hear "Tab to Author" "Tab Tab Tab" "Автор push button"
hear "Space: the info window, on its close button" space "Інфо" "Закрити push button"
hear "Space: back in the player, on Exit" space "Вихід push button"
step "end"

# Orca ends in order and writes out its log.
kill -TERM "$ORCA_PID"
check "Orca ends" eventually 20 sh -c "! kill -0 $ORCA_PID 2>/dev/null"
[ -z "$SPOKEN_COPY" ] || spoken >"$SPOKEN_COPY"
ends=$(cut -d'|' -f1 "$steps" | tail -n +2)
while IFS='|' read -r -a fields <&3 && IFS= read -r end <&4; do
  begin=${fields[0]} what=${fields[1]}
  said=$(spoken | awk -F'|' -v b="$begin" -v e="$end" '$1 >= b && $1 < e { sub(/^[^|]*\|/, ""); print }')
  ok=1
  for text in "${fields[@]:2}"; do
    grep -qF -- "$text" <<<"$said" || { ok=0; echo "# not said: '$text'" >&2; }
  done
  if [ "$ok" = 1 ]; then echo "ok - $what"; else
    failed=1
    echo "not ok - $what; Orca said:" >&2
    sed 's/^/#   /' <<<"$said" >&2
  fi
done 3<"$steps" 4<<<"$ends"
[ "$failed" = 0 ] || fail "Orca did not say all a user needs to hear"
echo "all passed"
