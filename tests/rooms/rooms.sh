#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The component library's rooms (the folders of forms/) include one another
# one way only: every include between rooms is an arrow that forms/README.md
# allows, and the graph of includes has no circle. Only the session room
# includes QtDBus. And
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

# The allowed arrows: "room other" for each row of the README's table.
allowed=$(sed -n 's/^| `\([a-z]*\)\/` | \(.*\) |$/\1 \2/p' forms/README.md |
  while read -r room others; do
    grep -o '`[a-z]*/`' <<<"$others" | tr -d '`/' | sed "s/^/$room /"
  done)
if stray=$(comm -23 <(awk '{print $2, $1}' <<<"$edges" | sort -u) <(sort -u <<<"$allowed") | grep .); then
  echo "FAIL: includes between rooms that forms/README.md does not allow (room, the room it includes):"
  echo "$stray" | sed 's/^/  /'
  failed=1
fi

if hits=$(grep -rnE '#include <(QtDBus/)?QDBus' forms --include='*.h' --include='*.cpp' | grep -v '^forms/session/'); then
  echo "FAIL: QtDBus included outside forms/session/:"
  echo "$hits" | sed 's/^/  /'
  failed=1
fi

if hits=$(grep -rnE '_q_|QFileInfoGatherer|sort\(-1\)' forms media); then
  echo "FAIL: private parts of Qt reached for:"
  echo "$hits" | sed 's/^/  /'
  failed=1
fi
exit $failed
