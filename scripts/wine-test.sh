#!/usr/bin/env bash
# Runs a Windows test program under wine64; ctest calls it as the cross-compiling
# emulator of the Windows build.
#
#   scripts/wine-test.sh PREFIX PROGRAM [ARGS...]   run PROGRAM in the Wine prefix PREFIX
#   scripts/wine-test.sh --prepare PREFIX           only set the prefix up
#
# The prefix is made once (the first start of Wine is slow) and reused. Its COM1
# is the serial line at PREFIX/com1-line, a link that a test points at a
# pseudo-terminal.
#
# TILLVANE_SIMS ("name=options|name=options", options separated by blanks) asks
# for terminal-sim instances: each is started from TILLVANE_TERMINAL_SIM before
# the program and ended by its PID after it. The program finds the TCP port of
# instance "name" in TILLVANE_SIM_<NAME>. An instance named com1 (with
# "--link pty") serves Wine's COM1. An argument {sim:name} of the program stands
# for that port.
set -euo pipefail
# shellcheck source=scripts/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# Debian's wine64 and libwine install these; no 32-bit Wine is needed.
WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver
export WINEDEBUG=-all
# No prompts for the .NET and HTML engines, which no test needs.
export WINEDLLOVERRIDES="mscoree=;mshtml="

prepare() {
  export WINEPREFIX="$1"
  mkdir -p "$(dirname "$WINEPREFIX")"
  exec 9>"$WINEPREFIX.lock"
  flock 9
  if [ ! -f "$WINEPREFIX/.ready" ]; then
    rm -rf "$WINEPREFIX"
    "$WINE" wineboot --init >/dev/null 2>&1
    "$WINE" reg add 'HKLM\Software\Wine\Ports' /v COM1 /t REG_SZ /d "$WINEPREFIX/com1-line" /f >/dev/null 2>&1
    "$WINESERVER" -w
    touch "$WINEPREFIX/.ready"
  fi
  flock -u 9
  exec 9>&-
}

if [ "${1:-}" = "--prepare" ]; then
  prepare "$2"
  exit 0
fi

PREFIX="$1"
shift
prepare "$PREFIX"

make_scratch_dir

# Starts one terminal-sim and waits (5 s at most) for the line that says where it serves.
start_sim() {
  local name="$1" options="$2"
  local out="$SCRATCH_DIR/$name.out"
  # shellcheck disable=SC2086 # the options are words
  "$TILLVANE_TERMINAL_SIM" $options >"$out" 2>"$SCRATCH_DIR/$name.err" &
  STARTED_PIDS+=("$!")
  wait_until 50 test -s "$out" || true
  local line
  line="$(head -n 1 "$out" || true)"
  case "$line" in
    "listening on 127.0.0.1:"*)
      export "TILLVANE_SIM_${name^^}=${line##*:}"
      ;;
    "serial line on "*)
      ln -sfn "${line#serial line on }" "$WINEPREFIX/com1-line"
      ;;
    *)
      echo "wine-test: terminal-sim $options did not start: $(cat "$SCRATCH_DIR/$name.err")" >&2
      exit 1
      ;;
  esac
}

if [ -n "${TILLVANE_SIMS:-}" ]; then
  IFS='|' read -r -a sims <<<"$TILLVANE_SIMS"
  for sim in "${sims[@]}"; do
    start_sim "${sim%%=*}" "${sim#*=}"
  done
fi

# An argument {sim:name} stands for the TCP port of instance name.
args=()
for arg in "$@"; do
  if [[ "$arg" =~ ^\{sim:([a-z0-9]+)\}$ ]]; then
    variable="TILLVANE_SIM_${BASH_REMATCH[1]^^}"
    arg="${!variable}"
  fi
  args+=("$arg")
done

set +e
"$WINE" "${args[@]}"
status=$?
set -e
exit "$status"
