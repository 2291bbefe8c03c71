#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command with a PulseAudio server of its own, with one null sink
# "test", found through PULSE_SERVER: the media host needs a sound output to
# play sound, and a test must not hear (or fail on) whatever the machine runs.
# The server ends with the command; the command's exit code is passed on.
#   with-sound-server.sh <command> [arguments...]
set -uo pipefail
dir=$(mktemp -d)
server=""
finish() {
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$dir"
}
trap finish EXIT
mkdir -p "$dir/home" "$dir/run"
chmod 700 "$dir/run"
# The folder of the socket open to all: a test may play as another user.
chmod 755 "$dir"
socket=$dir/native
# Its own HOME and runtime folder: the server writes its state there.
HOME=$dir/home XDG_RUNTIME_DIR=$dir/run pulseaudio -n --daemonize=no --exit-idle-time=-1 \
  --use-pid-file=no "--load=module-native-protocol-unix socket=$socket auth-anonymous=1" \
  "--load=module-null-sink sink_name=test" >"$dir/pulse.log" 2>&1 &
server=$!
until [ -S "$socket" ]; do
  if ! kill -0 "$server" 2>/dev/null; then
    server=""
    echo "with-sound-server: the sound server did not start:" >&2
    cat "$dir/pulse.log" >&2
    exit 1
  fi
  sleep 0.02
done
PULSE_SERVER=unix:$socket "$@"
