# shellcheck shell=bash
# Shared by the scripts (sourced, not run): Debian packages installed when missing,
# the program's settings files, waiting with a time limit, and processes ended by
# their PIDs with a private folder removed at exit.

# install_packages <who> <package>...: installs those of the Debian packages that are
# not installed yet, saying "<who>: installing ..."; `apt-get update` runs only right
# before such an install.
install_packages() {
  local who=$1 pkg missing=()
  shift
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  ((${#missing[@]})) || return 0
  echo "$who: installing ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# write_server_ini <program folder> <HTTP port> [line...]: the program's server.ini,
# serving on the port and not started with the system; further lines follow as given.
write_server_ini() {
  local folder=$1 port=$2
  shift 2
  printf '%s\n' '[HTTP_INFO]' "Port=$port" 'StartWithOS=false' "$@" >"$folder/server.ini"
}

# write_communication_ini <program folder> [key=value...]: the program's
# CommunicationConfig.ini, its [POS_INFO] section with the entries given.
write_communication_ini() {
  local folder=$1
  shift
  printf '%s\n' '[POS_INFO]' "$@" >"$folder/CommunicationConfig.ini"
}

# wait_until <tenths of a second> <command...>: runs the command until it succeeds,
# at most that long.
wait_until() {
  local tries=$1 try
  shift
  for ((try = 0; try < tries; try++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# stop_pid <pid>: TERM, then KILL after 5 s; only the process we started.
stop_pid() {
  local pid=$1
  kill -0 "$pid" 2>/dev/null || return 0
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null || true; return 0; }; sleep 0.1; done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# Every process a script starts is registered in STARTED_PIDS and ended by its PID
# at exit, last started first (a program before the display it runs on); then
# SCRATCH_DIR is removed.
STARTED_PIDS=()
SCRATCH_DIR=""

# make_scratch_dir [mktemp template]: sets SCRATCH_DIR, a private folder, and the
# clean-up at exit.
# shellcheck disable=SC2120 # the template is optional
make_scratch_dir() {
  SCRATCH_DIR=$(mktemp -d "$@")
  trap end_started EXIT
}

end_started() {
  local i
  for ((i = ${#STARTED_PIDS[@]} - 1; i >= 0; i--)); do stop_pid "${STARTED_PIDS[i]}"; done
  if [ -n "$SCRATCH_DIR" ]; then rm -rf "$SCRATCH_DIR"; fi
}
