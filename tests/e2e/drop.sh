#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Files dropped on the player from the desktop, by a real X drag and drop
# (XDND) of a text/uri-list: a file dropped on the window, or on its file
# list, is taken as a choice in the file-open dialog (the title names it, the
# list holds it and plays it, the media host starts); of several, the first.
# A folder, a web address or a name that does not exist is refused (the
# dragging program is told so, and shows that nothing can be dropped) and
# nothing changes.
PROGRAM=$(realpath "$1")
DROP=$(realpath "$2")
source "$(dirname "$0")/lib.sh"
start_display
start_sound_server

music=$E2E_TMP/music
other=$E2E_TMP/інші
mkdir -p "$music" "$other"
make_tone "$music/tone.wav" 2
cp "$music/tone.wav" "$other/пісня 1.wav"

start_program "$E2E_TMP/work"
client_geometry "$WID"
read_faces
GREY=("$PLAY" "$PAUSE" "$STOP")
window=$(printf '0x%x' "$WID")
title() { xdotool getwindowname "$WID"; }
host_runs() { pgrep -P "$APP_PID" -f lunohrai-media-host >/dev/null; }

# file:// and the path, its bytes outside the unreserved ones percent-encoded.
file_uri() {
  local LC_ALL=C s=$1 out="" c i
  for ((i = 0; i < ${#s}; i++)); do
    c=${s:i:1}
    case $c in
    [a-zA-Z0-9/._~-]) out+=$c ;;
    *) printf -v c '%%%02X' "'$c" && out+=$c ;;
    esac
  done
  echo "file://$out"
}
# drop <x> <y> <uri>...: what the window answered (accepted/finished or refused).
drop() { "$DROP" "$window" "$@" | tr '\n' ' ' | sed 's/ $//'; }

# Refused, over the window: nothing changes, no host starts.
before=$(title)
host_before=$(host_runs && echo runs || echo none)
for uri in "$(file_uri "$other")" "http://example.org/tone.wav" "$(file_uri "$music/missing.wav")"; do
  check "$uri refused" test "$(drop $((CX + 100)) $((CY + 10)) "$uri")" = refused
  check "after $uri: the title stays '$before'" test "$(title)" = "$before"
done
check "after the refused drops: the media host as before ($host_before)" \
  test "$(host_runs && echo runs || echo none)" = "$host_before"

# A file on the window: taken as the dialog's choice.
check "a file dropped on the window is taken" \
  test "$(drop $((CX + 100)) $((CY + 10)) "$(file_uri "$other/пісня 1.wav")")" = "accepted finished"
check "the title names it" wait_title "Пісня: пісня 1.wav"
check "the media host starts, as after a choice in the dialog" eventually 10 host_runs
check "the file list in view" expand_list
click_entry
check "the list holds it and its click opens it: Play coloured" faces_are +-- 10000

# Several files on the file list: the first is taken.
check "two files dropped on the file list are taken" \
  test "$(drop $((CX + 100)) $((CY + 70)) "$(file_uri "$music/tone.wav")" "$(file_uri "$other/пісня 1.wav")")" = \
  "accepted finished"
check "the title names the first" wait_title "Пісня: tone.wav"

# A folder on the file list: refused, the title stays.
check "a folder dropped on the file list is refused" \
  test "$(drop $((CX + 100)) $((CY + 70)) "$(file_uri "$other")")" = refused
check "the title still names the first file" test "$(title)" = "Пісня: tone.wav"

kill -TERM "$APP_PID"
wait_program_end
check "ends with exit code 0" test "$EXIT_CODE" = 0
echo "all passed"
