#!/usr/bin/env bash
# Runs bench_opendialog 5 times, each in a fresh process, on a private X
# server with a window manager (as the user sees the dialog), and prints the
# medians. Usage: bench/opendialog/run.sh <build folder> [entries]
set -euo pipefail
build=$(realpath "${1:-build}")
entries=${2:-100000}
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
for i in 1 2 3 4 5; do
  env HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp" QT_QPA_PLATFORM=xcb \
    "$build/bench_opendialog" "$entries" 2>/dev/null | tail -n1 >>"$tmp/runs"
done
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
echo "runs (first paint, big folder: first paint, longest stretch, all listed; ms):"
sed 's/^/  /' "$tmp/runs"
printf 'first showing, click to first paint: %s ms (target 300)\n' "$(cut -d' ' -f1 "$tmp/runs" | median)"
printf '%s entries: first paint %s ms, longest stretch %s ms (target 200), all listed after %s ms\n' \
  "$entries" "$(cut -d' ' -f2 "$tmp/runs" | median)" "$(cut -d' ' -f3 "$tmp/runs" | median)" \
  "$(cut -d' ' -f4 "$tmp/runs" | median)"
