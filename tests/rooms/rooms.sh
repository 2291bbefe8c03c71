#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The component library's rooms (the folders of forms/) include one another
# one way only: the graph of includes between them has no circle. And
# forms/ and media/ reach for nothing private of Qt: no private slot, no
# private class of the file system model, no sort by a column that does not
# exist.
# Usage: rooms.sh <source folder>
set -uo pipefail
src=${1:?source folder}
cd "$src" || exit 1
failed=0

# "room other" for each include of another room's header.
edges=$(for file in forms/*/*.cpp forms/*/*.h; do
  room=$(basename "$(dirname "$file")")
  sed -n 's|^#include "forms/\([a-z]*\)/.*|\1|p' "$file" | while read -r other; do
    [ "$other" != "$room" ] && echo "$other $room"
  done
done | sort -u)
if ! order=$(tsort <<<"$edges" 2>&1); then
  echo "FAIL: the includes between the rooms run in a circle:"
  echo "$order" | sed 's/^/  /'
  failed=1
else
  echo "rooms, from the bottom up: $(echo $order)"
fi

if hits=$(grep -rnE '_q_|QFileInfoGatherer|sort\(-1\)' forms media); then
  echo "FAIL: private parts of Qt reached for:"
  echo "$hits" | sed 's/^/  /'
  failed=1
fi
exit $failed
