#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs bench_opendialog 5 times, each in a fresh process, on a private X
# server with a window manager (as the user sees the dialog), and prints the
# runs and their medians. Given a second build folder (an earlier build of the
# benchmark), runs the two in turn, 7 times each, and prints both, so that
# both are measured under the same load. Everything runs under one locale,
# BENCH_LOCALE (default uk_UA.UTF-8, the users' own): the file system model
# sorts with a collator of that locale.
# Usage: bench/opendialog/run.sh <build folder> [entries] [earlier build folder]
set -euo pipefail
locale=${BENCH_LOCALE:-uk_UA.UTF-8}
if [ "${LANG:-}" != "$locale" ] || [ -n "${LC_ALL:-}" ]; then
  exec bash "$(dirname "$0")/../../tests/common/with-locale.sh" "$locale" "$0" "$@"
fi
build=$(realpath "${1:-build}")
entries=${2:-100000}
earlier=${3:+$(realpath "$3")}
tmp=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$tmp"; }
trap cleanup EXIT
for n in $(seq 150 199); do
  [ -e /tmp/.X$n-lock ] && continue
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
  pids+=($!)
  export DISPLAY=":$n"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  xdpyinfo >/dev/null 2>&1 && break
done
HOME="$tmp" openbox --startup "touch $tmp/wm-ready" >"$tmp/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -e "$tmp/wm-ready" ] && break; sleep 0.1; done
mkdir -p "$tmp/home"
run() {
  env HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp" QT_QPA_PLATFORM=xcb \
    "$1/bench_opendialog" "$entries" 2>/dev/null | tail -n1 >>"$2"
}
times=5
[ -n "$earlier" ] && times=7
for _ in $(seq "$times"); do
  [ -n "$earlier" ] && run "$earlier" "$tmp/earlier"
  run "$build" "$tmp/runs"
done
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
report() {
  echo "$1 runs (first paint, big folder: first paint, longest stretch, all listed, longest stretch's processor time; ms):"
  sed 's/^/  /' "$2"
  printf '  first showing, click to first paint: %s ms (target 300)\n' "$(cut -d' ' -f1 "$2" | median)"
  printf '  %s entries: first paint %s ms, longest stretch %s ms (target: 400 for 100000, 50 for 5000), all listed after %s ms\n' \
    "$entries" "$(cut -d' ' -f2 "$2" | median)" "$(cut -d' ' -f3 "$2" | median)" \
    "$(cut -d' ' -f4 "$2" | median)"
  printf '  longest stretch in processor time of the window'"'"'s thread: %s ms\n' "$(cut -d' ' -f5 "$2" | median)"
}
[ -n "$earlier" ] && report "$earlier" "$tmp/earlier"
report "$build" "$tmp/runs"
echo "locale: $LANG; load average: $(cut -d' ' -f1-3 /proc/loadavg)"
