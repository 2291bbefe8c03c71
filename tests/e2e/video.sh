#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A video through the real program. Its picture shows in a window of the
# media layer's own, which leaves the keyboard with the player: the player's
# shortcuts work while the picture shows, also after the keyboard was put on
# the picture by force. The bar drives it (Play, Pause, Stop, the
# end); a paused picture is drawn again when its window was hidden. Closing the picture's window acts as Stop: the file stays open, the
# bar shows the stopped state, and Play shows the window again and goes on
# from where it stopped.
PROGRAM=$(realpath "$1")
CLOSE_WINDOW=$(realpath "$2")
source "$(dirname "$0")/lib.sh"
start_display
start_sound_server

videos=$E2E_TMP/videos
mkdir -p "$videos"
name=clip.avi
# Long enough that the steps before the window's closing (which take some
# 5 s on a busy machine) leave it playing: closed after its end, the next
# Play would rightly start from the beginning.
seconds=12
# A red picture, 10 frames a second, with a tone.
make_red_video "$videos/$name" "$seconds"

start_program "$videos"
WIDX=$(printf '0x%x' "$WID")
client_geometry "$WID"
PX=$CX PY=$CY
read_faces
GREY=("$PLAY" "$PAUSE" "$STOP")
player_geometry() { CX=$PX CY=$PY; }
press_pause() { xdotool mousemove $((CX + 173 + 14)) $((CY + 13)) click 1 mousemove $((CX + 100)) $((CY + 10)); }
press_stop() { xdotool mousemove $((CX + 201 + 14)) $((CY + 13)) click 1 mousemove $((CX + 100)) $((CY + 10)); }
info_shows() { find_window 10 --onlyvisible --name '^Інфо$' >/dev/null; }
info_gone() { test -z "$(xdotool search --onlyvisible --name '^Інфо$' || true)"; }
close_info() { # with its "Закрити" button
  client_geometry "$(xdotool search --onlyvisible --name '^Інфо$' | head -n1)"
  xdotool mousemove $((CX + 6 + 120 + 48)) $((CY + 4 + 104 + 11)) click 1
  player_geometry
}
picture_red() { # the middle of the picture's window is red
  local s="$E2E_TMP/poll.png" p
  # Raised, so that no other window hides it; raising leaves the keyboard.
  xdotool windowraise "$VID"
  client_geometry "$VID"
  screenshot "$s"
  p=$(pixel "$s" $((CX + CW / 2)) $((CY + CH / 2)))
  player_geometry
  [ $((16#${p:0:2})) -gt 200 ] && [ $((16#${p:2:2})) -lt 60 ] && [ $((16#${p:4:2})) -lt 60 ]
}

open_dialog "$videos/$name"
check "title names the chosen file" wait_title "Пісня: $name"
expand_list
click_entry
find_picture_window || fail "no window for the picture"
check "the picture's window belongs to the program" picture_window_belongs "$VID"
check "playing: Play coloured, Pause and Stop greyed" faces_are +-- 10000
check "the picture shows in its window" eventually 10 picture_red
check "the player keeps the keyboard focus" active_is "$WIDX"

# The player's shortcuts reach it while the picture shows: Ctrl+A, the info window.
xdotool key ctrl+a
check "Ctrl+A shows the info window while the picture shows" info_shows
close_info
check "the info window closes" eventually 5 info_gone
check "the player has the keyboard again" eventually 5 active_is "$WIDX"
# The keyboard put on the picture's window by force, as a window manager
# might: it goes back to the player.
xdotool windowfocus "$VID" 2>/dev/null || true
focus_in_player() { test "$(xdotool getwindowfocus)" = "$WID"; }
check "the keyboard forced onto the picture goes back to the player" eventually 5 focus_in_player
xdotool key ctrl+a
check "Ctrl+A still reaches the player" info_shows
close_info
check "the info window closes again" eventually 5 info_gone

# The bar drives the video.
player_geometry
xdotool windowactivate --sync "$WID"
press_play
check "after Play: Play greyed, Pause and Stop coloured" faces_are -++ 8000
press_pause
check "after Pause: all three coloured" faces_are +++ 8000
# Hidden and shown again, the window has lost its picture; the paused
# picture is drawn again, as no new frame comes.
xdotool windowunmap --sync "$VID"
xdotool windowmap --sync "$VID"
check "the paused picture is drawn again after its window was hidden" eventually 5 picture_red
player_geometry
xdotool windowactivate --sync "$WID"
press_play
check "Play goes on: Play greyed, Pause and Stop coloured" faces_are -++ 8000
sleep 1.5

# Closing the picture's window stops the play; the file stays open.
"$CLOSE_WINDOW" "$VID"
check "the picture's window hides" eventually 5 hidden "$VID"
check "closed: Play coloured, Pause and Stop greyed" faces_are +-- 8000
host_alive() { pgrep -P "$APP_PID" -f lunohrai-media-host >/dev/null; }
check "the file stays open on its media host" host_alive
check "nothing plays on: the bar stays stopped for a second" faces_stay +-- 1000
started=$(date +%s%N)
press_play
check "Play shows the picture's window again" eventually 5 mapped "$VID"
check "playing again: Play greyed, Pause and Stop coloured" faces_are -++ 8000
check "at the end: Play coloured, Pause and Stop greyed" faces_are +-- $((seconds * 1000 + 8000))
rest=$(ms_since "$started")
# The play went on from where the window was closed (at least 2 s in), so
# the end came sooner than the whole video would take.
check "the play went on where it stopped (${rest} ms to the end)" test "$rest" -lt $((seconds * 1000 - 1000))

# Play after the end starts again; Stop stops it, and Play goes on.
press_play
check "Play after the end: Play greyed, Pause and Stop coloured" faces_are -++ 8000
sleep 1
press_stop
check "after Stop: Play coloured, Pause and Stop greyed" faces_are +-- 8000
check "the picture's window stays after Stop" mapped "$VID"
press_play
check "Play after Stop plays" faces_are -++ 8000
check "then the end" faces_are +-- $((seconds * 1000 + 8000))

xdotool windowactivate --sync "$WID" key ctrl+x
wait_program_end
check "Ctrl+X ends with exit code 0" test "$EXIT_CODE" = 0
echo "all passed"
