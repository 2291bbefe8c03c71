#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The desktop's media controls and media keys drive the real program as
# clicks on its bar. On a session bus and a sound server of the test's own:
# the player takes its MPRIS name and tells who it is; Play does nothing
# while its face is greyed; once a file plays, Play, Pause, PlayPause and Stop
# act as the bar's faces do (the stream at the sound server plays, corks,
# plays, stops) and PropertiesChanged announces each status in order; the
# keyboard's media keys do the same; Quit ends the program with exit code 0.
# Without a session bus no bus is started, and the media keys still work.
PROGRAM=$(realpath "$1")
source "$(dirname "$0")/lib.sh"
start_display
start_sound_server

music=$E2E_TMP/music
mkdir -p "$music"
make_tone "$music/tone.wav" 30 # plays on until it is stopped

NAME=org.mpris.MediaPlayer2.lunohrai
OBJECT=/org/mpris/MediaPlayer2
# A property's value as gdbus prints it: (<'Playing'>,)
prop() { # prop <property> [interface]
  gdbus call --session --dest "$NAME" --object-path "$OBJECT" \
    --method org.freedesktop.DBus.Properties.Get "${2:-org.mpris.MediaPlayer2.Player}" "$1"
}
prop_is() { test "$(prop "$1" "${3:-}")" = "$2"; }
call() { # call <method> [interface]
  gdbus call --session --dest "$NAME" --object-path "$OBJECT" \
    --method "${2:-org.mpris.MediaPlayer2.Player}.$1" >/dev/null
}
# The bus as the desktop sees it: the name's owners, the player's method calls
# and its PropertiesChanged signals, each with its time.
watch=$E2E_TMP/bus-watch.log
dbus-monitor --session "type='signal',member='NameOwnerChanged',arg0='$NAME'" \
  "type='method_call',interface='org.mpris.MediaPlayer2.Player'" \
  "type='method_call',interface='org.freedesktop.DBus.Properties'" \
  "type='signal',member='PropertiesChanged',path='$OBJECT'" >"$watch" 2>&1 &
E2E_PIDS+=($!)
eventually 10 test -s "$watch" || fail "the bus watch did not start"
# The PlaybackStatus values announced so far, in order, on one line.
announced() {
  awk '/string "PlaybackStatus"/ { getline; if (match($0, /variant +string "[A-Za-z]+"/)) {
         s = substr($0, RSTART, RLENGTH); sub(/.*string "/, "", s); sub(/"$/, "", s); printf "%s ", s } }' \
    "$watch" | sed 's/ $//'
}
announced_is() { test "$(announced)" = "$1"; }

start_program "$music"
client_geometry "$WID"
read_faces
GREY=("$PLAY" "$PAUSE" "$STOP")

check "the player takes its name on the bus" eventually 20 grep -q "string \"$NAME\"" "$watch"
for case in "Identity|(<'Лунограй'>,)" "DesktopEntry|(<'lunohrai'>,)" "CanQuit|(<true>,)" \
  "CanRaise|(<true>,)" "HasTrackList|(<false>,)"; do
  check "org.mpris.MediaPlayer2 ${case%%|*} is ${case#*|}" \
    prop_is "${case%%|*}" "${case#*|}" org.mpris.MediaPlayer2
done
for case in "PlaybackStatus|(<'Stopped'>,)" "CanPlay|(<false>,)" "CanPause|(<false>,)" \
  "CanControl|(<false>,)" "CanGoNext|(<false>,)" "CanSeek|(<false>,)"; do
  check "before any file: ${case%%|*} is ${case#*|}" prop_is "${case%%|*}" "${case#*|}"
done

# Play while its face is greyed: nothing changes.
call Play
check "Play on the greyed face: still stopped" prop_is PlaybackStatus "(<'Stopped'>,)"
check "Play on the greyed face: the faces stay greyed" faces_are --- 2000
check "Play on the greyed face: no stream" no_stream_running

# A file chosen and clicked in the list plays (Play coloured, Pause and Stop greyed).
open_dialog "$music/tone.wav"
check "the WAV chosen" wait_title "Пісня: tone.wav"
check "the file list in view" expand_list
click_entry
check "the click plays: Playing announced" eventually 10 announced_is "Playing"
check "the click plays: a stream runs" eventually 10 stream_running
check "Metadata names the file" eventually 5 \
  bash -c 'gdbus call --session --dest "$0" --object-path "$1" --method org.freedesktop.DBus.Properties.Get \
    org.mpris.MediaPlayer2.Player Metadata | grep -q "xesam:title.: <.tone.wav.>"' "$NAME" "$OBJECT"
echo "# playerctl status: $(playerctl -p lunohrai status 2>&1)"
echo "# playerctl metadata:"
playerctl -p lunohrai metadata 2>&1 | sed 's/^/#   /'

# Pause while its face is greyed: nothing changes.
call Pause
check "Pause on the greyed face: still Playing" prop_is PlaybackStatus "(<'Playing'>,)"
# A Pause that acted would leave the stream corked.
check "Pause on the greyed face: the stream runs on" stream_running

# Play as the face: Play greys, Pause and Stop colour; then Play, greyed, does nothing.
call Play
check "Play pressed: Play greyed, Pause and Stop coloured" faces_are -++ 10000
check "Play pressed: CanPause announced" eventually 10 prop_is CanPause "(<true>,)"
call Play
check "Play on the greyed face again: the faces stay" faces_are -++ 2000
check "Play on the greyed face again: still Playing" prop_is PlaybackStatus "(<'Playing'>,)"

call Pause
check "Pause: Paused announced" eventually 10 announced_is "Playing Paused"
check "Pause: the stream corks" eventually 10 test "$(stream_states)" = corked
call PlayPause
check "PlayPause: Playing announced" eventually 10 announced_is "Playing Paused Playing"
check "PlayPause: the stream runs again" eventually 10 stream_running
call Stop
check "Stop: Stopped announced" eventually 10 announced_is "Playing Paused Playing Stopped"
check "Stop: no stream runs" eventually 10 no_stream_running
check "Stop: Play coloured, Pause and Stop greyed" faces_are +-- 10000

# How soon each command that changed something was announced (figures, not
# checks): from a call to the first PropertiesChanged before the next call.
awk '/^method call/ { t = ""; if (/member=(Play|Pause|PlayPause|Stop)$/) {
       match($0, /time=[0-9.]+/); t = substr($0, RSTART + 5, RLENGTH - 5); m = $NF; sub(/member=/, "", m) } }
     /^signal/ && /member=PropertiesChanged/ && t != "" { match($0, /time=[0-9.]+/);
       printf "# %s announced %.1f ms after the call\n", m, (substr($0, RSTART + 5, RLENGTH - 5) - t) * 1000; t = "" }' "$watch"

# The media keys while the player window has the keyboard.
xdotool windowactivate --sync "$WID"
stream_state_is() { # stream_state_is running|corked|stopped
  case $1 in
  stopped) no_stream_running ;;
  *) test "$(stream_states)" = "$1" ;;
  esac
}
for case in "XF86AudioPlay|Playing|running" "XF86AudioPause|Paused|corked" \
  "XF86AudioPlay|Playing|running" "XF86AudioStop|Stopped|stopped"; do
  IFS='|' read -r key status stream <<<"$case"
  before=$(announced)
  xdotool key "$key"
  check "the $key key: $status announced" eventually 10 announced_is "$before $status"
  check "the $key key: the stream $stream" eventually 10 stream_state_is "$stream"
done

# Raise brings the player window back from a minimise.
xdotool windowminimize --sync "$WID"
call Raise org.mpris.MediaPlayer2
check "Raise shows the player window again" eventually 10 mapped "$(printf '0x%x' "$WID")"

call Quit org.mpris.MediaPlayer2
wait_program_end
check "Quit ends the program with exit code 0" test "$EXIT_CODE" = 0

# Without a session bus: no bus is started for the program, and the media
# keys still drive the bar.
bus=$DBUS_SESSION_BUS_ADDRESS
unset DBUS_SESSION_BUS_ADDRESS
start_program "$music"
client_geometry "$WID"
open_dialog "$music/tone.wav"
check "no bus: the WAV chosen" wait_title "Пісня: tone.wav"
check "no bus: the file list in view" expand_list
click_entry
check "no bus: the click plays" eventually 10 stream_running
xdotool windowactivate --sync "$WID" key XF86AudioPlay
check "no bus: the Play key presses Play" faces_are -++ 10000
xdotool key XF86AudioStop
check "no bus: the Stop key stops" eventually 10 no_stream_running
check "no bus: none started for the program" test -z "$(pgrep -f 'dbus-(launch|daemon)' -P "$APP_PID")"
check "no bus: the program's name is on no bus" \
  bash -c '! DBUS_SESSION_BUS_ADDRESS=$0 gdbus call --session --dest org.freedesktop.DBus \
    --object-path / --method org.freedesktop.DBus.NameHasOwner "$1" | grep -q true' "$bus" "$NAME"
kill -TERM "$APP_PID"
wait_program_end
check "no bus: ends with exit code 0" test "$EXIT_CODE" = 0
echo "all passed"
