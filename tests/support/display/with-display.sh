#!/usr/bin/env bash
# with-display.sh <command> [args...]: runs the command with a private Xvfb display and a private
# D-Bus session bus, and the environment that GTK and WebKit want under Xvfb; stops both afterwards
# and exits with the command's status.
set -euo pipefail
tmp=$(mktemp -d)
cleanup() {
  [[ -n "${bus_pid:-}" ]] && kill "$bus_pid" 2>/dev/null || true
  [[ -n "${xvfb_pid:-}" ]] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
mkfifo "$tmp/display" "$tmp/bus"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$tmp/display" >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 20 number <"$tmp/display"
dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$tmp/bus" >/dev/null 2>&1 &
bus_pid=$!
read -r -t 20 address <"$tmp/bus"
export DISPLAY=":$number" DBUS_SESSION_BUS_ADDRESS="$address" GDK_BACKEND=x11 NO_AT_BRIDGE=1 GTK_A11Y=none \
  WEBKIT_DISABLE_DMABUF_RENDERER=1 WEBKIT_DISABLE_COMPOSITING_MODE=1
unset WAYLAND_DISPLAY
status=0
"$@" || status=$?
exit $status
