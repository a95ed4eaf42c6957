#!/usr/bin/env bash
# The real-driver bed's X server: Xorg with the dummy video driver and the Wacom X driver reading the
# emulated evdev tablet of evdev_tablet.so (preloaded).
#
#   x_server.sh start [BIN_DIR] [--layout one|right|left]
#                                     BIN_DIR holds evdev_tablet.so and tablet_feeder (sim/real_driver/build.sh);
#                                     default $KUMO_REAL_DRIVER_BIN, else <repo>/build/real_driver.
#                                     --layout: one monitor of 1024x768 (the default), or two side by side on a
#                                     2048x768 screen, the second right or left of the primary.
#                                     Prints shell assignments (KUMO_X_DISPLAY, KUMO_X_PID, KUMO_X_STATE,
#                                     KUMO_X_LOG, KUMO_TABLET_DEVICE, KUMO_TABLET_SOCKET): eval "$(... start)".
#   x_server.sh stop [PID [STATE_DIR]]  default $KUMO_X_PID and $KUMO_X_STATE. Ends that server, removes the
#                                     state folder.
#
# Exit codes: 0 done; 2 usage; 77 the bed cannot run here (one line on standard error says what and why).
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)

cannot_run() {
  echo "x_server.sh: the real-driver bed cannot run: $*" >&2
  exit 77
}

now_ms() { date +%s%3N; }

# A process that is gone or a zombie is no longer running.
running() {
  local state
  state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}

start() {
  local bin=${KUMO_REAL_DRIVER_BIN:-$repo/build/real_driver} layout=one
  while [ $# -gt 0 ]; do
    case $1 in
      --layout) layout=${2:-}; shift 2 || shift ;;
      *) bin=$1; shift ;;
    esac
  done
  case $layout in
    one | right | left) ;;
    *) echo "usage: x_server.sh start [BIN_DIR] [--layout one|right|left]" >&2; exit 2 ;;
  esac
  local modules=/usr/lib/xorg/modules
  command -v Xorg >/dev/null || cannot_run "Xorg is not installed (package xserver-xorg-core)"
  [ -e "$modules/drivers/dummy_drv.so" ] || cannot_run "the dummy video driver is not installed (package xserver-xorg-video-dummy)"
  [ -e "$modules/input/wacom_drv.so" ] || cannot_run "the Wacom X driver is not installed (package xserver-xorg-input-wacom)"
  command -v xdpyinfo >/dev/null || cannot_run "xdpyinfo is not installed (package x11-utils)"
  [ -f "$bin/evdev_tablet.so" ] && [ -x "$bin/tablet_feeder" ] ||
    cannot_run "$bin/evdev_tablet.so or $bin/tablet_feeder is missing (build them: sim/real_driver/build.sh $bin)"
  bin=$(cd "$bin" && pwd)

  local state
  state=$(mktemp -d "${TMPDIR:-/tmp}/kumo-real-driver.XXXXXX") || cannot_run "cannot make a state folder in ${TMPDIR:-/tmp}"
  local device=$state/event-tablet
  local socket=$device.sock
  [ ${#socket} -lt 100 ] || { rm -rf "$state"; cannot_run "the state folder's path is too long for a Unix socket: $state"; }
  # Xorg takes a configuration folder without a .conf file for a missing one and then reads the system's:
  # one file of comments keeps it on this empty one.
  mkdir -p "$state/xorg.conf.d"
  echo "# Nothing: every setting is in ../xorg.conf." >"$state/xorg.conf.d/00-nothing.conf"
  # The Wacom X driver looks at the path before opening it: a placeholder file stands there.
  : >"$device"
  {
    sed "s#@DEVICE@#$device#g" "$here/xorg.conf"
    echo
    case $layout in
      one) cat "$here/screen_one.conf" ;;
      right) sed "s#@SIDE@#RightOf#g" "$here/screen_two.conf" ;;
      left) sed "s#@SIDE@#LeftOf#g" "$here/screen_two.conf" ;;
    esac
  } >"$state/xorg.conf"

  local began
  began=$(now_ms)
  local attempt display pid ready reason
  for attempt in 1 2 3; do
    display=
    local n
    for n in $(seq 20 99); do
      if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
        display=$n
        break
      fi
    done
    [ -n "$display" ] || { rm -rf "$state"; cannot_run "no free display number from :20 to :99"; }
    rm -f "$socket"
    LD_PRELOAD=$bin/evdev_tablet.so KUMO_TABLET_DEVICE=$device KUMO_TABLET_SOCKET=$socket \
      setsid Xorg ":$display" -config "$state/xorg.conf" -configdir "$state/xorg.conf.d" -noreset \
      -nolisten tcp -novtswitch -sharevts -keeptty -logfile "$state/Xorg.log" \
      </dev/null >"$state/Xorg.out" 2>&1 &
    pid=$!
    ready=0
    # Ready when the display answers and the Wacom X driver holds the tablet open (the relay says ready).
    while [ $(($(now_ms) - began)) -lt 5000 ]; do
      running "$pid" || break
      if xdpyinfo -display ":$display" >/dev/null 2>&1 &&
        KUMO_TABLET_SOCKET=$socket "$bin/tablet_feeder" --check 2>/dev/null; then
        ready=1
        break
      fi
      sleep 0.05
    done
    [ "$ready" = 1 ] && break
    if running "$pid"; then
      kill "$pid" 2>/dev/null
      reason="the display :$display did not answer, or the Wacom X driver did not open the tablet, within 5 s"
    else
      # The first errors that say something (not the known harmless ones, not the closing lines).
      reason=$(grep -E '^\[ *[0-9.]+\] \(EE\) .*[a-z]' "$state/Xorg.log" 2>/dev/null |
        grep -v -E 'dbus|Failed to load module "(mouse|kbd)"|Please also check|Server terminated|Fatal server error' |
        sed -E 's/^\[ *[0-9.]+\] //' | head -2 | paste -s -d ';' -)
      [ -n "$reason" ] || reason=$(tail -1 "$state/Xorg.out" 2>/dev/null)
      reason="Xorg exited at start: ${reason:-no message} (log $state/Xorg.log)"
      # Another server took the display meanwhile: try the next one.
      grep -q -E 'already active|Cannot establish any listening sockets' "$state/Xorg.log" "$state/Xorg.out" 2>/dev/null && continue
    fi
    break
  done
  if [ "$ready" != 1 ]; then
    running "$pid" && kill -KILL "$pid" 2>/dev/null
    cannot_run "$reason"
  fi
  echo "KUMO_X_DISPLAY=:$display"
  echo "KUMO_X_PID=$pid"
  echo "KUMO_X_STATE=$state"
  echo "KUMO_X_LOG=$state/Xorg.log"
  echo "KUMO_TABLET_DEVICE=$device"
  echo "KUMO_TABLET_SOCKET=$socket"
  echo "x_server.sh: Xorg :$display (pid $pid) ready in $(($(now_ms) - began)) ms" >&2
}

stop() {
  local pid=${1:-${KUMO_X_PID:-}}
  local state=${2:-${KUMO_X_STATE:-}}
  [[ "$pid" =~ ^[0-9]+$ ]] || { echo "usage: x_server.sh stop PID [STATE_DIR]" >&2; exit 2; }
  if running "$pid"; then
    if ! tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q -E '(^|/)Xorg '; then
      echo "x_server.sh: process $pid is not an Xorg server; left alone" >&2
      exit 2
    fi
    kill -TERM "$pid" 2>/dev/null
    local i
    for i in $(seq 1 60); do
      running "$pid" || break
      sleep 0.05
    done
    running "$pid" && kill -KILL "$pid" 2>/dev/null
  fi
  if [ -n "$state" ] && [ -f "$state/xorg.conf" ] && [ -e "$state/event-tablet" ]; then
    rm -rf "$state"
  fi
  return 0
}

case "${1:-}" in
  start) shift; start "$@" ;;
  stop) shift; stop "$@" ;;
  *) echo "usage: x_server.sh start [BIN_DIR] [--layout one|right|left] | stop [PID [STATE_DIR]]" >&2; exit 2 ;;
esac
