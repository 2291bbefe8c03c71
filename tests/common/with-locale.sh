#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command under one locale: LANG set to it, no other locale variable.
# A locale other than C (or POSIX) is made for the command with localedef, in
# a folder of its own (LOCPATH), so that a test runs the same whether the
# machine has generated that locale or not. When it cannot be made (the locale
# sources, Debian's "locales" package, are missing), says so and exits 77,
# which CTest counts as skipped. The command's exit code is passed on.
#   with-locale.sh <locale, e.g. uk_UA.UTF-8> <command> [arguments...]
set -uo pipefail
locale=$1
shift
for variable in $(compgen -e); do
  [[ $variable == LC_* || $variable == LANGUAGE ]] && unset "$variable"
done
case $locale in
C | C.* | POSIX) ;;
*)
  dir=$(mktemp -d)
  trap 'rm -rf "$dir"' EXIT
  # localedef fails on mere warnings too; the locale counts if it was written.
  if ! localedef -i "${locale%%.*}" -f "${locale#*.}" "$dir/$locale" >"$dir/log" 2>&1 &&
    [ ! -e "$dir/$locale/LC_CTYPE" ]; then
    echo "with-locale: skipped: cannot make the locale $locale (are the locale sources," \
      "Debian's \"locales\" package, installed?)" >&2
    cat "$dir/log" >&2
    exit 77
  fi
  export LOCPATH=$dir
  ;;
esac
export LANG=$locale
"$@"
