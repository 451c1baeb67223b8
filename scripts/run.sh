#!/usr/bin/env bash
# make run: terminal-sim on a free port of 127.0.0.1, the program configured to reach
# it over TCP, and the simulator ended by its PID once the program ends.
# Rewrites CommunicationConfig.ini, server.ini and zelkamissetting.json in the build's
# bin folder on every run.
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
BUILD_DIR="${1:-build}"
BIN="$BUILD_DIR/bin"
HTTP_PORT=8888

make_scratch_dir
sim_output="$SCRATCH_DIR/terminal-sim.out"
"$BIN/terminal-sim" --port 0 >"$sim_output" &
sim_pid=$!
STARTED_PIDS+=("$sim_pid")
trap 'exit 130' INT TERM

# Sets sim_port once the simulator says where it listens; done as well when it has ended.
# shellcheck disable=SC2317 # called through wait_until
sim_started() {
  sim_port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$sim_output")
  [ -n "$sim_port" ] || ! kill -0 "$sim_pid" 2>/dev/null
}
sim_port=""
wait_until 50 sim_started || true
if [ -z "$sim_port" ]; then
  echo "terminal-sim did not start" >&2
  exit 1
fi

# The library keeps its link settings beside itself; the program sends its own on start.
cat >"$BIN/zelkamissetting.json" <<EOF
{"mode":"ETH","hostip":"127.0.0.1","port":$sim_port,"timeout":10}
EOF
write_communication_ini "$BIN" CommunityType=1 TransTimeout=10 Ip=127.0.0.1 "Port=$sim_port" \
  DllNameV2=./libzelkamisdll.so Use_dll_v2=true
write_server_ini "$BIN" "$HTTP_PORT"

echo "terminal-sim on 127.0.0.1:$sim_port (pid $sim_pid), Tillvane on 127.0.0.1:$HTTP_PORT"
echo "sign on:  curl -s -X POST http://127.0.0.1:$HTTP_PORT/kovra/v2/sign/ -d '{\"CMD\":\"LOGON\",\"EXT_ORDER_NO\":\"1\"}'"
echo "stop with Ctrl-C"
# Without a desktop the program still serves, with its window drawn offscreen.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  export QT_QPA_PLATFORM=offscreen
fi
# On a terminal the program runs as a job of its own, in the foreground: Ctrl-C
# reaches it alone, it quits as from the tray (settings saved, status 0), and
# this script and make end with its status instead of being interrupted.
if [ -t 0 ]; then set -m; fi
status=0
"$BIN/tillvane" || status=$?
exit "$status"
