# shellcheck shell=bash
# Shared by the benchmark scripts (sourced, not run): a private copy of the
# program with its own settings, started on a free loopback port and ended by
# its PID, and a few measuring helpers that read /proc.
# shellcheck source=scripts/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"

# Makes SCRATCH_DIR, a private folder removed at exit with the processes the
# benchmark started (registered in STARTED_PIDS) ended.
begin_bench() {
  make_scratch_dir /tmp/tillvane-bench-XXXXXX
}

# A loopback port nobody listens on right now.
free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}

# Installs Debian packages the benchmark needs and the tests do not, quietly.
install_bench_packages() {
  install_packages bench "$@" >/dev/null
}

# Waits until something answers "/" on the port (at most 10 s).
wait_for_http() {
  wait_until 100 curl -s -o /dev/null "http://127.0.0.1:$1/" && return 0
  echo "nothing answers on port $1" >&2
  return 1
}

# start_program <build dir> <work dir> <port>: sets PROGRAM_PID. The daily log is
# on unless BENCH_SAVELOG is "false". The window goes to the offscreen platform
# unless QT_QPA_PLATFORM is set (with DISPLAY, see start_desktop).
start_program() {
  local build_dir=$1 work_dir=$2 port=$3
  mkdir -p "$work_dir/program"
  cp -a "$build_dir/bin/." "$work_dir/program/"
  rm -rf "$work_dir/program/logs" # earlier runs' logs, so the size measured is this run's
  write_server_ini "$work_dir/program" "$port" '[SYS]' "savelog=${BENCH_SAVELOG:-true}"
  write_communication_ini "$work_dir/program"
  (cd "$work_dir/program" && QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} XDG_CONFIG_HOME="$work_dir/config" \
     exec ./tillvane >"$work_dir/program.out" 2>&1) &
  PROGRAM_PID=$!
  STARTED_PIDS+=("$PROGRAM_PID")
  wait_for_http "$port"
}

# start_desktop: a virtual X display with a system tray host (trayer), where the
# program starts hidden in the tray as on a desktop; exports DISPLAY and
# QT_QPA_PLATFORM for start_program.
start_desktop() {
  install_bench_packages xvfb trayer
  local display
  for display in $(seq 90 120); do
    [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ] || break
  done
  Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  STARTED_PIDS+=($!)
  wait_until 50 test -e "/tmp/.X11-unix/X$display" || true
  DISPLAY=":$display" trayer >/dev/null 2>&1 &
  STARTED_PIDS+=($!)
  sleep 1 # the tray host claims the tray selection
  export DISPLAY=":$display" QT_QPA_PLATFORM=xcb
}

# CPU seconds (user + system) a process has used so far.
cpu_seconds() {
  awk -v hz="$(getconf CLK_TCK)" '{ printf "%.3f\n", ($14 + $15) / hz }' "/proc/$1/stat"
}

# Resident memory of a process, in MiB.
resident_mib() {
  awk '/^VmRSS:/ { printf "%.1f\n", $2 / 1024 }' "/proc/$1/status"
}
