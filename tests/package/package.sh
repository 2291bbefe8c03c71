#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: `cpack -G DEB` in the build folder makes it; it holds the
# program, its media host and decoder under libexec, the desktop entry, the icon in every
# size of the icon theme, the AppStream metadata, the copyright, changelog and
# manual page, each valid; its Depends name the shared libraries' packages and
# the run-time ones. Debian's checker finds no error or warning in it, and both
# binaries carry Debian's hardening. Unpacked into a temporary root, the
# program there finds its own media host and plays a WAV.
BUILD=$(realpath "$1")
source "$(dirname "$0")/../e2e/lib.sh"

(cd "$E2E_TMP" && cpack -G DEB -B "$E2E_TMP/pkg" --config "$BUILD/CPackConfig.cmake" >cpack.log 2>&1) ||
  { cat "$E2E_TMP/cpack.log" >&2; fail "cpack made no package"; }
debs=("$E2E_TMP"/pkg/lunohrai_*.deb)
check "one package made (${debs[*]##*/})" test ${#debs[@]} = 1 -a -f "${debs[0]}"
deb=${debs[0]}

files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)
icons=""
for size in 16 22 24 32 48 64 128 256; do icons+="./usr/share/icons/hicolor/${size}x${size}/apps/lunohrai.png"$'\n'; done
expected=$(sort <<<"./usr/bin/lunohrai
./usr/libexec/lunohrai/lunohrai-media-decoder
./usr/libexec/lunohrai/lunohrai-media-host
./usr/share/applications/lunohrai.desktop
./usr/share/metainfo/ua.lunohrai.lunohrai.metainfo.xml
./usr/share/doc/lunohrai/copyright
./usr/share/doc/lunohrai/changelog.gz
./usr/share/man/man1/lunohrai.1.gz
${icons%$'\n'}")
check "the package holds exactly the program's files" test "$files" = "$expected"

# The description: its lines within 80 columns, each one of the flowing text
# (one leading space), none shown verbatim.
description_flows() {
  local LC_ALL=C.UTF-8 line
  while IFS= read -r line; do
    [ "${#line}" -le 80 ] && [[ $line != "  "* ]] || return 1
  done < <(dpkg-deb -f "$deb" Description | tail -n +2)
}
check "the description's lines fit 80 columns and flow" description_flows

depends=$(dpkg-deb -f "$deb" Depends)
echo "# Depends: $depends"
for p in libc6 libqt6widgets6 libqt6gui6 libqt6core6 libgstreamer1.0-0 libjpeg62-turbo libxcb1 \
  qt6-qpa-plugins gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad \
  gstreamer1.0-plugins-ugly gstreamer1.0-libav gstreamer1.0-pulseaudio gstreamer1.0-alsa timgm6mb-soundfont \
  fonts-dejavu-core fonts-urw-base35; do
  check "Depends names $p" grep -Eq "(^|, )$p( |,|$)" <<<"$depends"
done

# Debian's checker, with its pedantic and informational tags shown: no error
# and no warning.
lintian_ok=true
lintian --pedantic --display-info --display-experimental --fail-on error,warning "$deb" \
  >"$E2E_TMP/lintian.log" 2>&1 || lintian_ok=false
sed 's/^/# lintian: /' "$E2E_TMP/lintian.log"
check "lintian finds no error or warning" $lintian_ok

appstream_clean() {
  local said
  said=$(appstreamcli validate --pedantic --no-net "$1") && ! grep -q '^[EWIP]:' <<<"$said"
}

root=$E2E_TMP/root
dpkg -x "$deb" "$root"
# Control-flow protection is compiled in, but Debian 12's C start files are
# not, so no program linked there carries the marking hardening-check asks for.
# A sanitizer build leaves the hardening flags out: only a release build is
# checked for them.
for binary in usr/bin/lunohrai usr/libexec/lunohrai/lunohrai-media-host \
  usr/libexec/lunohrai/lunohrai-media-decoder; do
  [ -n "${LUNOHRAI_SANITIZED:-}" ] && break
  check "$binary hardened (stack protector, fortify, RELRO, BIND_NOW, PIE)" \
    hardening-check --quiet --nocfprotection "$root/$binary"
done
check "the copyright file is machine-readable and names the licence" \
  grep -qx 'License: GPL-3+' "$root/usr/share/doc/lunohrai/copyright"
check "the changelog's first entry is this version ($(dpkg-deb -f "$deb" Version))" \
  test "$(zcat "$root/usr/share/doc/lunohrai/changelog.gz" | dpkg-parsechangelog -l - -S Version)" = \
  "$(dpkg-deb -f "$deb" Version)"
check "the manual page reads without warnings" \
  test -z "$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/lunohrai.1.gz" 2>&1 >/dev/null)"
entry=$root/usr/share/applications/lunohrai.desktop
check "desktop entry valid" desktop-file-validate "$entry"
check "desktop entry named 'Лунограй 2007'" grep -qx 'Name=Лунограй 2007' "$entry"
check "desktop entry's StartupWMClass is the program's WM_CLASS" grep -qx 'StartupWMClass=lunohrai' "$entry"
if command -v appstreamcli >/dev/null; then
  check "AppStream metadata valid, not even a pedantic remark" appstream_clean \
    "$root/usr/share/metainfo/ua.lunohrai.lunohrai.metainfo.xml"
fi
for size in 16 22 24 32 48 64 128 256; do
  got=$(identify -format '%wx%h %[channels]' "$root/usr/share/icons/hicolor/${size}x${size}/apps/lunohrai.png")
  check "icon ${size}x${size} with alpha ($got)" test "$got" = "${size}x${size} srgba"
done

# The installed program plays a WAV with its own media host.
start_display
start_sound_server
music=$E2E_TMP/music
mkdir -p "$music"
make_tone "$music/tone.wav" 4 # long enough that Play is pressed while it plays
PROGRAM=$root/usr/bin/lunohrai
start_program "$music"
client_geometry "$WID"
read_faces
GREY=("$PLAY" "$PAUSE" "$STOP")
open_dialog "$music/tone.wav"
check "the WAV chosen" wait_title "Пісня: tone.wav"
expand_list
click_entry
check "opened: Play coloured" faces_are +-- 10000
host=$(pgrep -P "$APP_PID" -f lunohrai-media-host | head -n1 || true)
check "the media host runs from the installed root" \
  test -n "$host" -a "$(readlink "/proc/$host/exe")" = "$root/usr/libexec/lunohrai/lunohrai-media-host"
press_play
check "playing: Pause and Stop coloured" faces_are -++ 10000
check "the tone plays to its end" faces_are +-- 15000
kill -TERM "$APP_PID"
wait_program_end
check "ends with exit code 0" test "$EXIT_CODE" = 0
echo "all passed"
