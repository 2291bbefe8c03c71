# SPDX-License-Identifier: GPL-3.0-or-later
# Shared pieces of the end-to-end tests: a private X server with a window
# manager, the real program started in it, and looks at its windows and pixels.
# Source it; set PROGRAM to the program file first.

set -euo pipefail
E2E_TMP=$(mktemp -d)
E2E_PIDS=()
APP_PID=""

e2e_cleanup() {
  local i p
  # The last started first: a client (weston, say) ends before its server,
  # which it could outlive, spinning, if the server went first.
  for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do kill -- "${E2E_PIDS[i]}" 2>/dev/null || true; done
  sleep 0.2
  for p in "${E2E_PIDS[@]}"; do kill -9 -- "$p" 2>/dev/null || true; done
  [ -n "$APP_PID" ] && kill -9 "$APP_PID" 2>/dev/null || true
  # A window manager's settings service may still be writing there as it ends.
  [ -n "${E2E_KEEP:-}" ] || rm -rf "$E2E_TMP" 2>/dev/null || true
}
trap e2e_cleanup EXIT

# A failure says what the program itself printed, if anything.
fail() {
  echo "FAIL: $*" >&2
  if [ -s "$E2E_TMP/program.log" ]; then
    echo "# the program's output:" >&2
    tail -n 20 "$E2E_TMP/program.log" | sed 's/^/# /' >&2
  fi
  exit 1
}
check() { # check <description> <command...>
  local what=$1; shift
  if "$@"; then echo "ok - $what"; else fail "$what"; fi
}

# Starts a message bus at $1 (a socket path) with the tests' settings: no
# service is started on demand, so nothing outlives the bus. Its address goes
# to $BUS_ADDRESS; it ends with the test.
start_bus() {
  local config="$E2E_TMP/bus.conf"
  cat >"$config" <<EOF
<busconfig>
  <type>session</type>
  <listen>unix:path=$1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
  rm -f "$1.address"
  dbus-daemon --config-file="$config" --nofork --nopidfile --print-address=3 3>"$1.address" \
    >>"$E2E_TMP/bus.log" 2>&1 &
  E2E_PIDS+=($!)
  for _ in $(seq 100); do [ -s "$1.address" ] && break; sleep 0.05; done
  BUS_ADDRESS=$(head -n1 "$1.address")
  [ -n "$BUS_ADDRESS" ] || fail "the message bus did not start"
}

# The session bus of the programs the tests start, a private one, as a
# desktop session has: its address in DBUS_SESSION_BUS_ADDRESS.
start_session_bus() {
  start_bus "$E2E_TMP/session-bus"
  export DBUS_SESSION_BUS_ADDRESS=$BUS_ADDRESS
}

# From here on, programs started find no session bus, as on a bare X
# session: no address, and no bus socket in their runtime folder.
without_session_bus() { unset DBUS_SESSION_BUS_ADDRESS; }

# Processes still running with the program's HOME (the program's children, or
# a bus some library started for it), one "pid command" a line.
processes_of_program_home() {
  local p
  for p in /proc/[0-9]*; do
    { tr '\0' '\n' <"$p/environ"; } 2>/dev/null | grep -qx "HOME=$E2E_TMP/home" &&
      echo "${p#/proc/} $({ tr '\0' ' ' <"$p/cmdline"; } 2>/dev/null)"
  done
  return 0
}

# Starts Xvfb with a screen of $1 on a free display from :90 on; its name
# goes to $XVFB_DISPLAY once the server takes connections. Tests running at
# once may race for a display: the one whose server holds its lock has it.
start_xvfb() {
  local n pid _
  for n in $(seq 90 140); do
    [ -e /tmp/.X$n-lock ] && continue
    Xvfb ":$n" -screen 0 "$1" -nolisten tcp -noreset >"$E2E_TMP/xvfb.log" 2>&1 &
    pid=$!
    for _ in $(seq 200); do
      kill -0 "$pid" 2>/dev/null || break
      DISPLAY=":$n" xdpyinfo >/dev/null 2>&1 && break
      sleep 0.1
    done
    if [ "$(tr -d ' \n' </tmp/.X$n-lock 2>/dev/null)" = "$pid" ] &&
      DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then
      E2E_PIDS+=("$pid")
      XVFB_PID=$pid
      XVFB_DISPLAY=":$n"
      return 0
    fi
    kill "$pid" 2>/dev/null || true
  done
  fail "no free X display"
}

# Starts Xvfb (E2E_SCREEN, default 1024x768x24), then a window manager
# (E2E_WM: openbox, the default, or xfwm4), and exports DISPLAY. The programs
# started then have a private session bus (start_session_bus).
start_display() {
  start_session_bus
  start_xvfb "${E2E_SCREEN:-1024x768x24}"
  export DISPLAY=$XVFB_DISPLAY
  if [ "${E2E_WM:-openbox}" = xfwm4 ]; then
    # xfwm4 reads its settings over the session bus; it manages windows
    # once it has announced itself on the root window.
    # In a process group of its own, so that the bus and its settings
    # service end with it.
    HOME="$E2E_TMP" setsid dbus-run-session -- xfwm4 --compositor=off >"$E2E_TMP/wm.log" 2>&1 &
    E2E_PIDS+=(-$!)
    for _ in $(seq 300); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && { sleep 0.5; return 0; }
      sleep 0.1
    done
  else
    # openbox claims the screen before it is ready to manage windows; a window
    # mapped in between may never be managed. Its start-up command runs once it
    # is ready.
    HOME="$E2E_TMP" openbox --startup "touch $E2E_TMP/wm-ready" >"$E2E_TMP/wm.log" 2>&1 &
    E2E_PIDS+=($!)
    for _ in $(seq 300); do [ -e "$E2E_TMP/wm-ready" ] && return 0; sleep 0.1; done
  fi
  fail "the window manager did not start"
}

# Starts the program in a working folder ($1, default a new empty one) with a
# fresh HOME, and waits for its window, whose id goes to $WID.
start_program() {
  local cwd=${1:-$E2E_TMP/work}
  mkdir -p "$cwd" "$E2E_TMP/home"
  (cd "$cwd" && exec env HOME="$E2E_TMP/home" XDG_RUNTIME_DIR="$E2E_TMP" "$PROGRAM") \
    >"$E2E_TMP/program.log" 2>&1 &
  APP_PID=$!
  WID=$(find_window 20 --all --onlyvisible --pid "$APP_PID" --name 'Пісня' | head -n1) || {
    echo "--- program output:" >&2
    cat "$E2E_TMP/program.log" >&2 || true
    echo "--- windows on the display:" >&2
    xwininfo -root -tree 2>&1 | head -n 40 >&2 || true
    fail "the player window did not appear"
  }
  sleep 0.3
}

# Waits for the program to end; its exit code goes to $EXIT_CODE.
wait_program_end() {
  local t
  for t in $(seq 100); do
    kill -0 "$APP_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$APP_PID" 2>/dev/null && fail "the program did not end"
  set +e; wait "$APP_PID"; EXIT_CODE=$?; set -e
  APP_PID=""
}

# The client area's top-left on screen, and its size: CX CY CW CH.
client_geometry() {
  local info; info=$(xwininfo -id "$1")
  CX=$(awk '/Absolute upper-left X/{print $4}' <<<"$info")
  CY=$(awk '/Absolute upper-left Y/{print $4}' <<<"$info")
  CW=$(awk '/Width:/{print $2}' <<<"$info")
  CH=$(awk '/Height:/{print $2}' <<<"$info")
}

# The frame the window manager puts around a window: FL FR FT FB.
frame_extents() {
  read -r FL FR FT FB < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
}

# Takes a screenshot of the whole screen into $1.
screenshot() { import -window root "$1"; }

# The colour of a pixel of a screenshot as RRGGBB.
pixel() { # pixel <png> <x> <y>
  convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -n1 | grep -o '#[0-9A-Fa-f]\{6\}' | tr -d '#' | tr a-f A-F
}

# Runs a command until it succeeds or the seconds run out: under load the
# program may take a moment to repaint or resize after an input.
eventually() { # eventually <seconds> <command...>
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.1
  done
}

# The outer height (client plus frame) of a window is $2.
outer_height_is() { client_geometry "$1"; frame_extents "$1"; test $((CH + FT + FB)) = "$2"; }

# A fresh screenshot shows colour $3 at ($1, $2).
screen_pixel_is() { local s="$E2E_TMP/poll.png"; screenshot "$s"; test "$(pixel "$s" "$1" "$2")" = "$3"; }

screen_pixel_is_not() { local s="$E2E_TMP/poll.png"; screenshot "$s"; test "$(pixel "$s" "$1" "$2")" != "$3"; }

# A window of the program with this title appears within a few seconds.
# The windows that `xdotool search <args...>` finds, waiting up to $1 seconds
# for one. Each look is a fresh search: xdotool's own --sync dies on an X error
# when a window vanishes (a dialog closing, say) while it walks the tree.
find_window() { # find_window <seconds> <search args...>
  local deadline=$((SECONDS + $1)) found; shift
  until found=$(xdotool search "$@" 2>/dev/null) && [ -n "$found" ]; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.1
  done
  echo "$found"
}
wait_title() { find_window 5 --onlyvisible --name "$1" >/dev/null; }

# Starts the tint2 panel with the tests' settings and waits for its window.
start_panel() {
  HOME="$E2E_TMP" tint2 -c "$(dirname "${BASH_SOURCE[0]}")/tint2rc" >"$E2E_TMP/tint2.log" 2>&1 &
  E2E_PIDS+=($!)
  find_window 10 --classname tint2 >/dev/null || fail "the panel did not start"
  sleep 0.5
}

# The program's windows in the window manager's client list.
client_windows() {
  local w
  for w in $(xprop -root _NET_CLIENT_LIST | grep -o '0x[0-9a-f]*'); do
    [ "$(xprop -id "$w" _NET_WM_PID | awk '{print $3}')" = "$APP_PID" ] && echo "$w"
  done
  return 0
}

# The error box: a shown window titled "Лунограй 2007" that is owned by the
# taskbar window of the same title (transient for it). Fails when none.
error_box() {
  local w
  for w in $(xdotool search --all --onlyvisible --name '^Лунограй 2007$' 2>/dev/null); do
    xprop -id "$w" WM_TRANSIENT_FOR | grep -q 'window id' && { echo "$w"; return 0; }
  done
  return 1
}

# Whether a window is mapped (shown), as the X server sees it; windows are
# given as the window manager's lists write them (0x...).
mapped() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
hidden() { ! mapped "$1"; }
all_shown() { local w; for w; do mapped "$w" || return 1; done; }
all_hidden() { local w; for w; do hidden "$w" || return 1; done; }
# Whether a window is the active one.
active_is() { test "$(printf '0x%x' "$(xdotool getactivewindow 2>/dev/null)")" = "$1"; }

# Writes a WAV of a 440 Hz tone lasting some seconds. GStreamer's plugin
# registry for the run is built meanwhile, so that the program's first open
# does not wait for a plugin scan.
make_tone() { # make_tone <file> <seconds>
  export GST_REGISTRY=$E2E_TMP/gst-registry.bin
  # 10 ms buffers.
  gst-launch-1.0 -q audiotestsrc num-buffers=$(($2 * 100)) samplesperbuffer=441 ! audioconvert \
    ! wavenc ! filesink location="$1" || fail "could not make the WAV"
}

# Milliseconds since a time from date +%s%N.
ms_since() { echo $((($(date +%s%N) - $1) / 1000000)); }

# The player window's controls, for a window whose client area lies at CX, CY.
# The faces of Play, Pause and Stop (the bar lies at (145, 3), faces 29 px
# wide sharing their edges), sampled on each picture's left part.
shot=$E2E_TMP/shot.png
read_faces() { # sets PLAY PAUSE STOP from a fresh screenshot
  screenshot "$shot"
  PLAY=$(pixel "$shot" $((CX + 145 + 12)) $((CY + 13)))
  PAUSE=$(pixel "$shot" $((CX + 173 + 12)) $((CY + 13)))
  STOP=$(pixel "$shot" $((CX + 201 + 12)) $((CY + 13)))
}
# The bar shows a pattern of Play, Pause, Stop ("+" coloured, "-" greyed as
# GREY, the faces before any file was open) within a time.
pattern_now() {
  local face out="" i
  read_faces
  face=("$PLAY" "$PAUSE" "$STOP")
  for i in 0 1 2; do if [ "${face[i]}" = "${GREY[i]}" ]; then out+=-; else out+=+; fi; done
  echo "$out"
}
faces_are() { # faces_are <pattern> <ms>
  local since
  since=$(date +%s%N)
  until [ "$(pattern_now)" = "$1" ]; do
    [ "$(ms_since "$since")" -gt "$2" ] && return 1
    sleep 0.05
  done
}
faces_stay() { # faces_stay <pattern> <ms>: the pattern holds all that time
  local since
  since=$(date +%s%N)
  while [ "$(ms_since "$since")" -lt "$2" ]; do
    [ "$(pattern_now)" = "$1" ] || return 1
    sleep 0.1
  done
}
press_play() { xdotool mousemove $((CX + 145 + 14)) $((CY + 13)) click 1 mousemove $((CX + 100)) $((CY + 10)); }
click_entry() { xdotool mousemove $((CX + 50)) $((CY + 57)) click 1; }
# Expands the window with its button and waits until the file list is in
# view (silver), so that a click on the entry that follows lands on it.
expand_list() {
  xdotool mousemove $((CX + 12)) $((CY + 37)) click 1
  eventually 10 screen_pixel_is $((CX + 100)) $((CY + 70)) C0C0C0
}

# Pick the file: the open button, its full path into the dialog's name box.
open_dialog() {
  xdotool mousemove $((CX + 43)) $((CY + 37)) click 1
  choose_in_dialog "$1"
}

# In the file-open dialog that the program shows: the full path into its name box.
choose_in_dialog() {
  DWID=$(find_window 5 --onlyvisible --name '^(Відкрити|Open)$' | head -n1) ||
    fail "the file-open dialog did not appear"
  xdotool windowactivate --sync "$DWID"
  sleep 0.2
  xdotool type --delay 10 "$1"
  xdotool key Return
}

# A field of the first object of a role and name: 4 description, 5 states,
# 6 actions, 7 text.
a11y_field() { a11y_node "$1" "$2" | cut -d'|' -f"$3"; }

# A private session bus with the accessibility bus on it, for the program and
# the tree reader; the program's toolkit takes part whatever a desktop asked.
# Exports DBUS_SESSION_BUS_ADDRESS.
start_accessibility_bus() {
  unset AT_SPI_BUS_ADDRESS # the accessibility bus of the machine's own session, if any
  setsid dbus-daemon --session --nofork --print-address=1 >"$E2E_TMP/bus.address" 2>"$E2E_TMP/bus.log" &
  E2E_PIDS+=(-$!)
  eventually 10 test -s "$E2E_TMP/bus.address" || fail "the session bus did not start"
  export DBUS_SESSION_BUS_ADDRESS; DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$E2E_TMP/bus.address")
  # Its screen-reader status lives in the launcher alone (GSettings in memory):
  # kept in dconf, a status set by one test would be read by the next, and the
  # user's own settings would be written.
  HOME="$E2E_TMP" XDG_RUNTIME_DIR="$E2E_TMP" GSETTINGS_BACKEND=memory \
    setsid /usr/libexec/at-spi-bus-launcher --launch-immediately \
    >"$E2E_TMP/a11y.log" 2>&1 &
  E2E_PIDS+=(-$!)
  eventually 10 dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    >/dev/null 2>&1 || fail "the accessibility bus did not start"
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

# What the screen-reader tests start from: a display, the accessibility bus,
# a sound server, and a folder $music holding a tone $name lasting $1 seconds.
start_accessible_desktop() {
  start_display
  start_accessibility_bus
  start_sound_server
  music=$E2E_TMP/music
  mkdir -p "$music"
  name=tone.wav
  make_tone "$music/$name" "$1"
}

# Sets the screen-reader status of the accessibility bus (true or false), as
# the desktop does when a screen reader starts or stops.
screen_reader_status() {
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
    org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:ScreenReaderEnabled \
    "variant:boolean:$1" >/dev/null
}

# The program's accessibility tree, one object a line:
# depth|role|name|description|states|actions|text.
A11Y="/usr/bin/python3 $(dirname "${BASH_SOURCE[0]}")/atspi.py"
# With A11Y_SNAPSHOT naming a file, the reading kept there.
a11y_tree() { if [ -n "${A11Y_SNAPSHOT:-}" ]; then cat "$A11Y_SNAPSHOT"; else $A11Y tree "$APP_PID"; fi; }
# The line of the first object of a role and name.
a11y_node() { a11y_tree | awk -F'|' -v role="$1" -v name="$2" '!found && $2 == role && $3 == name { print; found = 1 }'; }
# Whether the object of a role and name exists, has every state given with
# "+" and none given with "-": a11y_is <role> <name> +enabled -focused ...
a11y_is() {
  local node state have; node=$(a11y_node "$1" "$2"); shift 2
  [ -n "$node" ] || return 1
  have=,$(cut -d'|' -f5 <<<"$node"),
  for state; do
    case $state in
    +*) [[ $have == *,${state#+},* ]] || return 1 ;;
    -*) [[ $have != *,${state#-},* ]] || return 1 ;;
    esac
  done
}
# Runs the Press action of the shown object of a role and name.
a11y_press() { $A11Y press "$APP_PID" "$1" "$2"; }

# Starts a PulseAudio server of the test's own with one null sink "test",
# listening at $1 (default $E2E_TMP/pulse/native), and exports PULSE_SERVER
# for the program and pactl. Without it the program has no sound output.
start_sound_server() {
  local socket=${1:-$E2E_TMP/pulse/native} state=$E2E_TMP/pulse-state
  mkdir -p "$(dirname "$socket")" "$state/run"
  chmod 700 "$state/run"
  HOME=$state XDG_RUNTIME_DIR=$state/run pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --use-pid-file=no "--load=module-native-protocol-unix socket=$socket auth-anonymous=1" \
    "--load=module-null-sink sink_name=test" >>"$E2E_TMP/pulse.log" 2>&1 &
  E2E_PIDS+=($!)
  export PULSE_SERVER=unix:$socket
  local _
  for _ in $(seq 200); do [ -S "$socket" ] && return 0; sleep 0.05; done
  fail "the sound server did not start"
}

# The names (media.name) of the streams that play at the test's sound server.
sound_streams() {
  pactl list sink-inputs 2>/dev/null | sed -n 's/^[[:space:]]*media.name = "\(.*\)"$/\1/p'
}
# A stream of the program's plays at the sound server under the file's name.
stream_plays() { sound_streams | grep -xF "$1" >/dev/null; }

# The program's taskbar window: titled "Лунограй 2007", of the program's
# process and transient for no other window; as xprop writes ids (0x...).
taskbar_window() {
  local w
  for w in $(xdotool search --all --name '^Лунограй 2007$' 2>/dev/null); do
    xprop -id "$w" WM_TRANSIENT_FOR | grep -q 'window id' && continue
    printf '0x%x\n' "$w"
    return 0
  done
  return 1
}

# The window of a video's picture, shown, titled "Лунограй"; its id goes to $VID.
find_picture_window() {
  VID=$(find_window 10 --onlyvisible --name '^Лунограй$' | head -n1)
}

# The picture's window $1 belongs to the program: its title in UTF-8 in both
# title properties, the class of the desktop entry (StartupWMClass), the
# program's process, and transient for the program's taskbar window.
picture_window_belongs() {
  local p taskbar
  p=$(xprop -id "$1" WM_NAME _NET_WM_NAME WM_CLASS _NET_WM_PID WM_TRANSIENT_FOR)
  taskbar=$(taskbar_window) || { echo "no taskbar window" >&2; return 1; }
  local expected=(
    'WM_NAME(UTF8_STRING) = "Лунограй"'
    '_NET_WM_NAME(UTF8_STRING) = "Лунограй"'
    'WM_CLASS(STRING) = "lunohrai", "lunohrai"'
    "_NET_WM_PID(CARDINAL) = $APP_PID"
    "WM_TRANSIENT_FOR(WINDOW): window id # $taskbar"
  )
  local line
  for line in "${expected[@]}"; do
    grep -qxF "$line" <<<"$p" || { printf 'missing: %s\nfound:\n%s\n' "$line" "$p" >&2; return 1; }
  done
}

# Starts a Wayland session: weston with its X11 backend in an Xvfb of its own
# (which gives it a seat: pointer and keys given to that X server reach
# weston), with Xwayland unless E2E_XWAYLAND=0. Exports WAYLAND_DISPLAY, and
# DISPLAY as Xwayland's (unset without it); SCREEN_DISPLAY is the outer X
# server, where the screen is seen and input is given.
launch_weston() {
  local _
  start_xvfb 1024x768x24
  SCREEN_DISPLAY=$XVFB_DISPLAY
  export WAYLAND_DISPLAY=lunohrai-e2e-wayland
  local xwayland=()
  [ "${E2E_XWAYLAND:-1}" = 1 ] && xwayland=(--xwayland)
  # Its runtime folder is the program's (start_program gives it $E2E_TMP).
  DISPLAY=$SCREEN_DISPLAY XDG_RUNTIME_DIR=$E2E_TMP HOME=$E2E_TMP weston --backend=x11-backend.so \
    "${xwayland[@]}" --socket="$WAYLAND_DISPLAY" --width=1024 --height=768 --idle-time=0 \
    >"$E2E_TMP/weston.log" 2>&1 &
  WESTON_PID=$!
  E2E_PIDS+=($!)
  for _ in $(seq 200); do [ -S "$E2E_TMP/$WAYLAND_DISPLAY" ] && break; sleep 0.1; done
  [ -S "$E2E_TMP/$WAYLAND_DISPLAY" ] || { cat "$E2E_TMP/weston.log" >&2; fail "weston did not start"; }
  unset DISPLAY
  [ "${E2E_XWAYLAND:-1}" = 1 ] || return 0
  local number=""
  for _ in $(seq 200); do
    number=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$E2E_TMP/weston.log")
    [ -n "$number" ] && break
    sleep 0.1
  done
  [ -n "$number" ] || { cat "$E2E_TMP/weston.log" >&2; fail "weston's Xwayland did not start"; }
  export DISPLAY=$number
  # Xwayland starts at the first connection; weston's window manager then
  # announces itself on the root window.
  for _ in $(seq 300); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
    fail "weston's X window manager did not start"
}

# A weston session (launch_weston) whose pointer follows the outer server's.
# weston's X11 backend at times starts with its pointer held in its top-left
# corner for the whole session, whatever the outer pointer does, with or
# without any client: a click on the empty desktop then lands on its panel's
# terminal launcher. Such a session is ended and another started.
start_weston_session() {
  local try shell
  for try in 1 2 3 4; do
    launch_weston
    eventually 10 pgrep -P "$WESTON_PID" -f weston-desktop-shell >/dev/null ||
      fail "weston's shell did not start"
    shell=$(pgrep -P "$WESTON_PID" -f weston-desktop-shell | head -n1)
    DISPLAY=$SCREEN_DISPLAY xdotool mousemove 900 700 click 1
    eventually 1 pgrep -x -P "$shell,$WESTON_PID" weston-terminal >/dev/null || return 0
    echo "# weston's pointer did not follow; its session is started again"
    kill "$WESTON_PID" "$XVFB_PID" 2>/dev/null || true
    wait "$WESTON_PID" 2>/dev/null || true
    rm -rf "${E2E_TMP:?}/$WAYLAND_DISPLAY" "$E2E_TMP/$WAYLAND_DISPLAY.lock"
  done
  fail "weston's pointer never followed the outer server's"
}

# On the outer screen of a weston session: a click, keys, text, a screenshot.
screen_click() { DISPLAY=$SCREEN_DISPLAY xdotool mousemove "$1" "$2" click 1; }
screen_key() { DISPLAY=$SCREEN_DISPLAY xdotool key "$@"; }
screen_type() { DISPLAY=$SCREEN_DISPLAY xdotool type --delay 20 "$1"; }
screen_shot() { DISPLAY=$SCREEN_DISPLAY import -window root "$1"; }

# Where the player's yellow client area shows on the outer screen: YX YY YW
# YH. Fails when none shows.
find_yellow() {
  local s=$E2E_TMP/yellow.png size page offset
  screen_shot "$s"
  read -r size page < <(convert "$s" -fill black +opaque '#FFFF00' -trim info:- 2>/dev/null |
    awk '{print $3, $4}')
  [ -n "${size:-}" ] || return 1
  YW=${size%x*} YH=${size#*x}
  offset=${page#*+}
  YX=${offset%+*} YY=${offset#*+}
  [ "$YW" -gt 1 ]
}

# The outer screen has changed in at least $2 pixels since screenshot $1.
screen_changed() { # screen_changed <png> <pixels>
  local now=$E2E_TMP/changed.png differ
  screen_shot "$now"
  differ=$(compare -metric AE "$1" "$now" null: 2>&1 >/dev/null | cut -d' ' -f1) || true
  [ "${differ%.*}" -ge "$2" ] 2>/dev/null
}

# Where red (a test video's picture) shows on the outer screen, as the
# largest red patch (the player's own glyphs hold a little red): RX RY RW RH.
find_red() {
  local s=$E2E_TMP/red.png box
  screen_shot "$s"
  box=$(convert "$s" -fill black -fuzz 20% +opaque '#FF0000' -fill white -fuzz 20% -opaque '#FF0000' \
    -define connected-components:verbose=true -connected-components 8 null: 2>/dev/null |
    awk '/srgb\(255,255,255\)/ {print $4, $2}' | sort -n -r | head -n1 | cut -d' ' -f2)
  [ -n "$box" ] || return 1
  RW=${box%%x*}
  box=${box#*x}
  RH=${box%%+*}
  box=${box#*+}
  RX=${box%+*} RY=${box#*+}
  [ "$RW" -ge 64 ] && [ "$RH" -ge 48 ]
}

# Writes an AVI of a red picture (160 x 120, 10 frames a second) with a tone,
# lasting some seconds.
make_red_video() { # make_red_video <file> <seconds>
  export GST_REGISTRY=$E2E_TMP/gst-registry.bin
  gst-launch-1.0 -q avimux name=mux ! filesink location="$1" \
    videotestsrc num-buffers=$(($2 * 10)) pattern=solid-color foreground-color=0xffff0000 \
    ! video/x-raw,width=160,height=120,framerate=10/1 ! jpegenc ! mux. \
    audiotestsrc num-buffers=$(($2 * 100)) samplesperbuffer=441 ! audioconvert \
    ! audio/x-raw,format=S16LE ! mux. || fail "could not make the video"
}
# pactl asks the test's sound server (PULSE_SERVER, exported above).
sound_pactl() { pactl "$@"; }
# The state of each stream at the sound server that plays a file, one a line:
# running or corked. A spare media host's warm-up makes a stream with no name
# for a moment (prerolled, never started): it is not counted.
stream_states() {
  sound_pactl list sink-inputs | awk '
    function put() { if (state != "" && named) print state }
    /^Sink Input #/ { put(); state = ""; named = 0 }
    /Corked: yes/ { state = "corked" }
    /Corked: no/ { state = "running" }
    /media.name = "[^"]+"/ { named = 1 }
    END { put() }'
}
# Exactly one stream, and it plays.
stream_running() { test "$(stream_states)" = running; }
# No stream plays (none at all, or only corked ones).
no_stream_running() { ! stream_states | grep -q running; }
# Whether the program's stream at the sound server is corked: "no" while it
# plays, "yes" while it is held; nothing while there is none.
stream_corked() { stream_states | awk 'NR == 1 { print ($1 == "corked" ? "yes" : "no") }'; }
stream_is() { test "$(stream_corked)" = "$1"; }
