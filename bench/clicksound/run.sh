#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Click to first sound of the real program against gst-play-1.0's exec to
# first sound, CPU while playing, and the window's longest stand-still while
# a file opens and starts; see README.md.
#   bench/clicksound/run.sh [build-folder] [rounds] [earlier-build-folder]
# With an earlier build, its program is measured in the same rounds.
set -euo pipefail
build=$(realpath "${1:-build}")
rounds=${2:-7}
PROGRAM=$build/lunohrai
programs=$PROGRAM
if [ -n "${3:-}" ]; then
  earlier=$(realpath "$3")/lunohrai
  programs=$PROGRAM:$earlier
fi
source "$(dirname "$0")/../../tests/e2e/lib.sh"
for p in "$PROGRAM" ${earlier:+"$earlier"} "$build/bench_clicksound"; do [ -x "$p" ] || fail "$p is not built"; done
start_display

# A sound server of the benchmark's own with one null sink, "bench"; the
# program, its media host, gst-play-1.0 and parec find it through the
# runtime folder, as every PulseAudio client does.
export HOME=$E2E_TMP/home XDG_RUNTIME_DIR=$E2E_TMP/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset PULSE_SERVER
pulseaudio -n --daemonize=no --exit-idle-time=-1 --load=module-native-protocol-unix \
  "--load=module-null-sink sink_name=bench" >"$E2E_TMP/pulse.log" 2>&1 &
E2E_PIDS+=($!)
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/pulse/native" ] && break; sleep 0.05; done
[ -S "$XDG_RUNTIME_DIR/pulse/native" ] || fail "the sound server did not start"
# GStreamer's plugin registry, built once before any timing.
gst-inspect-1.0 >/dev/null

music=$E2E_TMP/music
mkdir -p "$music"
# 10 s of the same tone (431 buffers of 1024 samples).
tone="audiotestsrc num-buffers=431 samplesperbuffer=1024 wave=sine freq=440 ! audio/x-raw,rate=44100,channels=2 ! audioconvert"
# 30 s, 320 kbit/s CBR MP3 with an ID3v2 tag: no header gives its length.
gst-launch-1.0 -q audiotestsrc num-buffers=1292 samplesperbuffer=1024 wave=sine freq=440 \
  ! audio/x-raw,rate=44100,channels=2 ! audioconvert \
  ! lamemp3enc target=bitrate bitrate=320 cbr=true ! id3v2mux ! filesink location="$music/tone30.mp3"
gst-launch-1.0 -q $tone ! twolamemp2enc ! filesink location="$music/tone10.mp2"
gst-launch-1.0 -q $tone ! wavenc ! filesink location="$music/tone10.wav"
# A MIDI file: an organ, one loud note held for 10 s (format 0, 480 ticks a quarter
# at 500 ms a quarter: 9600 ticks, written as the variable-length 0xCB 0x00).
printf 'MThd\0\0\0\6\0\0\0\1\1\340MTrk\0\0\0\20\0\300\20\0\220\74\177\313\0\200\74\100\0\377\57\0' \
  >"$music/note10.mid"

[ -n "${BENCH_KEEP:-}" ] && echo "$E2E_TMP"
"$build/bench_clicksound" "$programs" "$rounds" "$music/tone30.mp3" "$music/tone10.mp2" \
  "$music/tone10.wav" "$music/note10.mid"
