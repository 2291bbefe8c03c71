#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program plays a file: pick a WAV in the file-open dialog, expand,
# click its entry; the bar shows Play coloured and Pause and Stop greyed,
# Play makes Pause and Stop usable, and at the end of the media Play is
# coloured and Pause and Stop greyed again. A missing name typed into the
# dialog gives the error box and the program goes on; a later click restarts
# the file; closing the window while it plays ends the program quietly, and so
# does SIGTERM while it plays.
PROGRAM=$(realpath "$1")
source "$(dirname "$0")/lib.sh"
start_display
start_sound_server

music=$E2E_TMP/music
mkdir -p "$music"
name=tone.wav
seconds=4
make_tone "$music/$name" "$seconds"

start_program "$music"
client_geometry "$WID"
read_faces
GREY=("$PLAY" "$PAUSE" "$STOP")
check "the three faces drawn before any file is open" test -n "$PLAY" -a -n "$PAUSE" -a -n "$STOP"

open_dialog "$music/$name"
check "title names the chosen file" wait_title "Пісня: $name"

# Expand, then one click on the entry plays it.
check "the file list in view" expand_list
clicked=$(date +%s%N)
click_entry
check "playing: Play coloured, Pause and Stop greyed" faces_are +-- 10000
echo "# Play coloured $(ms_since "$clicked") ms after the click"
start=$(date +%s%N)
check "a media host plays for the program" pgrep -P "$APP_PID" -f lunohrai-media-host >/dev/null

# Play goes on playing and makes Pause and Stop usable.
press_play
check "after Play: Play greyed, Pause and Stop coloured" faces_are -++ 8000
check "the sound server plays a stream named for the file" eventually 5 stream_plays "$name"

# The decoder of the playing file reaches nothing: it runs with no new
# privileges under a seccomp filter, its environment holds no session
# address, and each of its Unix sockets leads to the program's own processes.
decoder_isolated() {
  local host decoder own=() pid inode peer found
  host=$(pgrep -P "$APP_PID" -f lunohrai-media-host | head -n1)
  decoder=$(pgrep -P "$host" -f lunohrai-media-decoder | head -n1)
  [ -n "$decoder" ] || return 1
  grep -q $'^NoNewPrivs:\t1$' "/proc/$decoder/status" || return 1
  grep -q $'^Seccomp:\t2$' "/proc/$decoder/status" || return 1
  if tr '\0' '\n' <"/proc/$decoder/environ" |
    grep -Eq '^(DBUS_|DISPLAY|WAYLAND_|PULSE_|XAUTHORITY|SSH_AUTH_SOCK)'; then
    echo "# the decoder's environment holds a session address" >&2
    return 1
  fi
  own=("$APP_PID" $(pgrep -P "$APP_PID") $(for pid in $(pgrep -P "$APP_PID"); do pgrep -P "$pid"; done))
  for inode in $(find "/proc/$decoder/fd" -lname 'socket:*' -printf '%l\n' | tr -dc '0-9\n'); do
    peer=$(ss -xanH | awk -v i="$inode" '$6 == i {print $8}')
    found=""
    for pid in "${own[@]}"; do
      find "/proc/$pid/fd" -lname "socket:\[$peer\]" 2>/dev/null | grep -q . && found=$pid
    done
    if [ -z "$found" ]; then
      echo "# the decoder's socket $inode leads to $peer, outside the program" >&2
      return 1
    fi
  done
}
check "the decoder reaches nothing but its own processes" decoder_isolated

# The end of the media brings Play back and greys Pause and Stop; it comes
# when the tone has played in real time, not at once.
check "at the end: Play coloured, Pause and Stop greyed" faces_are +-- $((seconds * 1000 + 8000))
elapsed=$(ms_since "$start")
# Playing began before Play was seen coloured (a screenshot or two earlier).
check "the end came after the tone played (${elapsed} ms)" test "$elapsed" -ge $((seconds * 1000 - 1000))

# A name that does not exist: the error box, closed with Return; the
# program goes on with its title unchanged.
open_dialog "$music/missing.wav"
box_up() {
  local _
  for _ in $(seq 50); do
    BOX=$(error_box) && return 0
    sleep 0.1
  done
  return 1
}
box_up || fail "no error box for a missing name"
xdotool windowactivate --sync "$BOX" key Return
box_gone() {
  local _
  for _ in $(seq 30); do
    error_box >/dev/null || return 0
    sleep 0.1
  done
  return 1
}
check "the error box closed" box_gone
check "the program goes on" kill -0 "$APP_PID"
check "the title still names the file" wait_title "Пісня: $name"

# Play after the end plays again (Play greyed); a later click on the entry
# restarts the file on a fresh device (Play coloured again).
press_play
check "Play after the end: Play greyed" faces_are -++ 8000
clicked=$(date +%s%N)
click_entry
check "a later click plays again" faces_are +-- 10000
echo "# a later click: Play coloured $(ms_since "$clicked") ms after it"

# The program ends while it plays, by $1: exit code 0, no media host left
# behind, no message.
ends_quietly_during_play() {
  local hosts
  hosts=$(pgrep -P "$APP_PID" -f lunohrai-media-host || true)
  check "a media host plays before $1" test -n "$hosts"
  host_runs() {
    local pid
    for pid in $hosts; do kill -0 "$pid" 2>/dev/null && return 0; done
    return 1
  }
  hosts_gone() {
    local _
    for _ in $(seq 30); do
      host_runs || return 0
      sleep 0.1
    done
    return 1
  }
  case $1 in
  alt+F4) xdotool windowactivate --sync "$WID" key --clearmodifiers alt+F4 ;;
  SIGTERM) kill -TERM "$APP_PID" ;;
  esac
  wait_program_end
  check "$1 during play ends with exit code 0" test "$EXIT_CODE" = 0
  check "no media host outlives the program after $1" hosts_gone
  check "no message at the end by $1" test -z "$(grep -v QStandardPaths "$E2E_TMP/program.log" || true)"
}
ends_quietly_during_play alt+F4

# Again, playing after Play was pressed, ended by SIGTERM.
start_program "$music"
client_geometry "$WID"
open_dialog "$music/$name"
check "title names the chosen file again" wait_title "Пісня: $name"
check "the file list in view" expand_list
click_entry
check "playing again" faces_are +-- 10000
press_play
check "Play pressed: Play greyed, Pause and Stop coloured" faces_are -++ 8000
ends_quietly_during_play SIGTERM
echo "all passed"
