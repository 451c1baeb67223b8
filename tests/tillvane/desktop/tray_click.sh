#!/usr/bin/env bash
# The program as a cashier meets it on a Linux desktop: started with both
# settings files it serves at once and sits hidden in the tray; one click on
# its tray icon shows the settings window. Runs on a virtual X display (Xvfb)
# with Debian's tray host trayer, clicks with xdotool, and saves a picture of
# the window it opened.
# Usage: tray_click.sh <tillvane> <windowshot> <picture.png>
set -euo pipefail
program=$1
windowshot=$2
picture=$3
title="QuenmarMIS调用服务"
# shellcheck source=scripts/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/lib.sh"

for tool in Xvfb trayer xdotool xwininfo curl python3; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

# Every process started here is ended by its PID, the program before its display.
make_scratch_dir /tmp/tillvane-desktop-XXXXXX
work=$SCRATCH_DIR

fail() {
  echo "FAIL: $*" >&2
  for log in "$work"/*.log; do echo "--- $log" >&2; tail -n 20 "$log" >&2 || true; done
  exit 1
}

# The X keyboard library reads keymap names with strndup from buffers that are
# not NUL-terminated, which the sanitizer run's strict string checks report as
# an overflow at the X11 platform's start; every other check stays on.
if [ -n "${ASAN_OPTIONS:-}" ]; then
  export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
fi
# Qt's X11 platform wants a runtime folder; without one it makes /tmp/runtime-<user>.
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"

# Xvfb picks a free display itself and names it on descriptor 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
STARTED_PIDS+=($!)
wait_until 100 test -s "$work/display" >/dev/null 2>&1 || fail "Xvfb did not start"
display=$(head -n 1 "$work/display")
export DISPLAY=":$display"

trayer --edge top --align right --widthtype request --height 32 --SetDockType true --expand false \
  --transparent false --tint 0xffffff >"$work/trayer.log" 2>&1 &
STARTED_PIDS+=($!)
wait_until 100 xdotool search --name '^panel$' >/dev/null 2>&1 || fail "no tray host window"

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')
mkdir -p "$work/program"
cp "$program" "$work/program/tillvane"
write_server_ini "$work/program" "$port"
write_communication_ini "$work/program" CommunityType=1 Ip=192.168.100.200
(cd "$work/program" && QT_QPA_PLATFORM=xcb HOME="$work" XDG_CONFIG_HOME="$work/config" TMPDIR="$work" \
   exec ./tillvane) >"$work/program.log" 2>&1 &
STARTED_PIDS+=($!)
wait_until 100 curl -sf "http://127.0.0.1:$port/" >/dev/null 2>&1 || fail "the program does not serve on port $port"

# The icon is the program's window that the tray host has embedded.
tray_icon() {
  xwininfo -root -tree | awk '/"panel": \(/ { inPanel = 1 } inPanel && /"tillvane"/ { print $1; exit }'
}
tray_icon_embedded() {
  [ -n "$(tray_icon)" ]
}
wait_until 100 tray_icon_embedded || fail "the tray icon was not embedded"
if xdotool search --onlyvisible --name "$title" >/dev/null; then
  fail "the window shows before the tray icon is clicked"
fi

# One click near the icon's top edge: the start-up balloon may cover its lower part.
icon=$(tray_icon)
xdotool mousemove --window "$icon" 11 4 click 1
wait_until 100 xdotool search --onlyvisible --name "$title" >/dev/null 2>&1 || fail "one click on the tray icon did not show the window"
window=$(xdotool search --onlyvisible --name "$title" | head -n 1)
xwininfo -id "$window" | grep -q 'Map State: IsViewable' || fail "the window is not mapped"
size=$(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
[ "$size" = "650x510" ] || fail "the window is $size, not 650x510"

# The window paints after it is mapped; a picture with only one colour is a blank one.
sleep 1
QT_QPA_PLATFORM=xcb "$windowshot" "$window" "$picture" || fail "no picture of the window"
echo "window $window mapped after one click; picture: $picture"
