#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# While the program waits for a media host that does not answer (held still
# here), the search animation keeps moving, and SIGTERM ends the program at
# once, the orderly way: exit code 0, no error box, no host left behind.
PROGRAM=$(realpath "$1")
source "$(dirname "$0")/lib.sh"
start_display
start_sound_server

music=$E2E_TMP/music
mkdir -p "$music"
export GST_REGISTRY=$E2E_TMP/gst-registry.bin
gst-launch-1.0 -q audiotestsrc num-buffers=100 samplesperbuffer=441 ! audioconvert \
  ! wavenc ! filesink location="$music/tone.wav" || fail "could not make the WAV"

start_program "$music"
client_geometry "$WID"
open_dialog "$music/tone.wav"
check "title names the chosen file" wait_title "Пісня: tone.wav"

# The chosen file got a host ready in the background; it is held still, so
# the open that the click makes waits for it.
host=""
for _ in $(seq 50); do
  host=$(pgrep -P "$APP_PID" -f lunohrai-media-host | head -n1 || true)
  [ -n "$host" ] && break
  sleep 0.1
done
check "a host was got ready when the file was chosen" test -n "$host"
kill -STOP "$host"
check "the file list in view" expand_list
click_entry
sleep 0.5

# The animation (16 x 16 at (5, 6)) shows more than one frame meanwhile.
frames=$(for _ in $(seq 6); do
  import -window root -crop 16x16+$((CX + 5))+$((CY + 6)) rgb:- | md5sum
  sleep 0.2
done | sort -u | wc -l)
check "the animation moves while the open waits ($frames frames seen)" test "$frames" -ge 2

start=$(date +%s%N)
kill -TERM "$APP_PID"
wait_program_end
elapsed=$((($(date +%s%N) - start) / 1000000))
check "SIGTERM during the wait ends the program with exit code 0" test "$EXIT_CODE" = 0
# The open's own bound is 10 s; the signal does not wait for it.
check "it ended at once (${elapsed} ms)" test "$elapsed" -lt 3000
check "no media host outlives the program" bash -c "! kill -0 $host 2>/dev/null"
check "no message at the end" test -z "$(grep -v QStandardPaths "$E2E_TMP/program.log" || true)"
echo "all passed"
