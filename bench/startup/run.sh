#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up, memory and idle CPU of the player against two floors: a bare Qt 6
# window, and the same window drawing two labels (one bold, Cyrillic), in one
# run, in interleaved rounds, under a private Xvfb with openbox and a private
# session bus.
#   bench/startup/run.sh [build-folder] [start-up rounds] [idle rounds] [earlier build-folder]
# Given an earlier build, its player ("earlier") runs in the same rounds.
# Every figure comes from startup_probe (probe.cpp): exec -> first map and
# exec -> first paint from X events, resident memory of the process tree 3 s
# after exec, and its CPU from 3 s to 13 s. The report gives medians.
set -euo pipefail
build=$(realpath "${1:-build}")
rounds=${2:-11}
idle_rounds=${3:-3}
earlier=${4:+$(realpath "$4")}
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

# The programs, each run by name; results go to $E2E_TMP/<name>[-idle].txt.
run_named() { # run_named [-i] <name> <suffix>
  local idle=() out
  [ "$1" = -i ] && { idle=(-i); shift; }
  out=$E2E_TMP/$1$2.txt
  case $1 in
  floor) probe "${idle[@]}" -- "$build/bench_floor" >>"$out" ;;
  text) probe "${idle[@]}" -- "$build/bench_floor" text >>"$out" ;;
  player) probe "${idle[@]}" -- "$PROGRAM" >>"$out" ;;
  earlier) probe "${idle[@]}" -- "$earlier/lunohrai" >>"$out" ;;
  esac
}
# Interleaved, each taking every place in the order in turn, so that none
# always starts on a cache another one warmed.
names=(floor text player)
[ -n "$earlier" ] && names+=(earlier)
in_turn() { # in_turn <round>: the names, starting at a place that moves each round
  local n=${#names[@]} k
  for ((k = 0; k < n; k++)); do echo "${names[$((($1 + k) % n))]}"; done
}
for i in $(seq "$rounds"); do
  for name in $(in_turn "$i"); do run_named "$name" ""; done
done
for i in $(seq "$idle_rounds"); do
  for name in $(in_turn "$i"); do run_named -i "$name" -idle; done
done

mib() { awk -v k="$1" 'BEGIN {printf "%.1f", k / 1024}'; }
echo "medians of $rounds start-up rounds and $idle_rounds idle rounds:"
for name in "${names[@]}"; do
  printf '%-7s exec -> first map %7.1f ms, exec -> first paint %7.1f ms, resident at 3 s %6s MiB, idle CPU 3 s..13 s %6.3f %% of a core\n' \
    "$name" "$(column 1 "$E2E_TMP/$name.txt")" "$(column 2 "$E2E_TMP/$name.txt")" \
    "$(mib "$(column 3 "$E2E_TMP/$name-idle.txt")")" "$(column 4 "$E2E_TMP/$name-idle.txt")"
done
for player in "${names[@]:2}"; do
  for base in floor text; do
    printf '%-7s / %-5s map %s, first paint %s, resident %s\n' "$player" "$base" \
      "$(ratio "$(column 1 "$E2E_TMP/$player.txt")" "$(column 1 "$E2E_TMP/$base.txt")")" \
      "$(ratio "$(column 2 "$E2E_TMP/$player.txt")" "$(column 2 "$E2E_TMP/$base.txt")")" \
      "$(ratio "$(column 3 "$E2E_TMP/$player-idle.txt")" "$(column 3 "$E2E_TMP/$base-idle.txt")")"
  done
done
echo "targets: player / floor first paint <= 1.3, resident <= 1.25; player / text map and first paint <= 1.1, resident <= 1.05; player idle CPU <= 0.25 %"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
