#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up, memory and idle CPU of the player against a bare Qt 6 window (the
# floor), in one run, in interleaved rounds, under a private Xvfb with openbox.
#   bench/startup/run.sh [build-folder] [start-up rounds] [idle rounds]
# Every figure comes from startup_probe (probe.cpp): exec -> first map and
# exec -> first paint from X events, resident memory of the process tree 3 s
# after exec, and its CPU from 3 s to 13 s. The report gives medians.
set -euo pipefail
build=$(realpath "${1:-build}")
rounds=${2:-15}
idle_rounds=${3:-3}
PROGRAM=$build/lunohrai
source "$(dirname "$0")/../../tests/e2e/lib.sh"
for p in "$PROGRAM" "$build/bench_floor" "$build/startup_probe"; do
  [ -x "$p" ] || fail "$p is not built"
done
start_display
mkdir -p "$E2E_TMP/work" "$E2E_TMP/home"

probe() { # probe [-i] <program>: prints map_ms paint_ms [rss_kib cpu_percent]
  (cd "$E2E_TMP/work" &&
    exec env HOME="$E2E_TMP/home" XDG_RUNTIME_DIR="$E2E_TMP" "$build/startup_probe" "$@") 2>/dev/null
}
median() { sort -g | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
column() { awk -v c="$1" '{print $c}' "$2" | median; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

floor=$E2E_TMP/floor.txt player=$E2E_TMP/player.txt
floor_idle=$E2E_TMP/floor-idle.txt player_idle=$E2E_TMP/player-idle.txt
# Interleaved, each side first in every other round, so that neither always
# starts on a cache the other one warmed.
for i in $(seq "$rounds"); do
  if ((i % 2)); then
    probe -- "$build/bench_floor" >>"$floor"; probe -- "$PROGRAM" >>"$player"
  else
    probe -- "$PROGRAM" >>"$player"; probe -- "$build/bench_floor" >>"$floor"
  fi
done
for i in $(seq "$idle_rounds"); do
  probe -i -- "$build/bench_floor" >>"$floor_idle"
  probe -i -- "$PROGRAM" >>"$player_idle"
done

fm=$(column 1 "$floor") pm=$(column 1 "$player")
fp=$(column 2 "$floor") pp=$(column 2 "$player")
fr=$(column 3 "$floor_idle") pr=$(column 3 "$player_idle")
fc=$(column 4 "$floor_idle") pc=$(column 4 "$player_idle")
echo "medians of $rounds start-up rounds and $idle_rounds idle rounds:"
printf 'exec -> first map:   floor %7.1f ms, player %7.1f ms, ratio %s\n' "$fm" "$pm" "$(ratio "$pm" "$fm")"
printf 'exec -> first paint: floor %7.1f ms, player %7.1f ms, ratio %s (target <= 1.3)\n' "$fp" "$pp" "$(ratio "$pp" "$fp")"
printf 'resident at 3 s:     floor %7.1f MiB, player %7.1f MiB, ratio %s (target <= 1.25)\n' \
  "$(awk -v k="$fr" 'BEGIN {print k / 1024}')" "$(awk -v k="$pr" 'BEGIN {print k / 1024}')" "$(ratio "$pr" "$fr")"
printf 'idle CPU 3 s..13 s:  floor %7.3f %%,  player %7.3f %% of a core (target <= 0.25)\n' "$fc" "$pc"
