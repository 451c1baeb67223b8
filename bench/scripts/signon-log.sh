#!/usr/bin/env bash
# What the V2 service adds to a sign-on with both logs on and with both off,
# beside the library called directly and nginx's "/" in the same run, and the
# system calls and instructions of one sign-on through HTTP (strace, callgrind),
# which the load of a shared machine does not blur. Given an earlier build as
# well, runs the two builds in turns, so that their figures come from one run.
# Usage: bench/scripts/signon-log.sh [build dir] [earlier build dir]
#   BENCH_COUNT   sign-ons per series in one run (default 500)
#   BENCH_ROUNDS  runs of each build and log setting (default 3)
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=$(cd "${1:-$source_dir/build}" && pwd)
count=${BENCH_COUNT:-500}
rounds=${BENCH_ROUNDS:-3}
source "$source_dir/bench/scripts/program.sh"
source "$source_dir/bench/scripts/nginx.sh"

install_bench_packages strace valgrind

begin_bench
start_nginx "$SCRATCH_DIR"

# Each build runs from a private copy of its bin folder; the program's log goes
# into that copy, the library's into the benchmark's own program folder.
labels=()
if [ -n "${2:-}" ]; then
  mkdir -p "$SCRATCH_DIR/earlier"
  cp -a "$(cd "$2" && pwd)/bin/." "$SCRATCH_DIR/earlier/"
  labels+=(earlier)
fi
mkdir -p "$SCRATCH_DIR/this"
cp -a "$build_dir/bin/." "$SCRATCH_DIR/this/"
labels+=(this)

settings=(on off)
flags_of() { [ "$1" = on ] || echo "--log-off --library-log-off"; }

# signon <label> <setting> [more options]: the benchmark's output.
signon() {
  local label=$1 setting=$2
  shift 2
  rm -rf "$SCRATCH_DIR/$label/logs"
  # shellcheck disable=SC2046
  (cd "$SCRATCH_DIR" && "$SCRATCH_DIR/$label/v2service-signon-bench" "$@" $(flags_of "$setting"))
}

# Median times, ms: build, logs, HTTP sign-on, library alone, nginx "/", added.
results="$SCRATCH_DIR/results"
for ((round = 1; round <= rounds; round++)); do
  for setting in "${settings[@]}"; do
    for label in "${labels[@]}"; do
      signon "$label" "$setting" "$count" --nginx-port "$NGINX_PORT" | awk -v l="$label" -v s="$setting" '
        /HTTP \/kovra/ { http = $(NF - 1) } /library doTransaction/ { lib = $(NF - 1) }
        /nginx GET/ { ngx = $(NF - 1) } /added by the service/ { added = $(NF - 1) }
        END { print l, s, http, lib, ngx, added }' >> "$results"
    done
  done
done

echo "V2 sign-on on a new connection, median of $count per run, $rounds runs (ms; a range is lowest-highest):"
printf '%-8s %-5s %14s %14s %14s %14s\n' build logs "HTTP sign-on" "library alone" 'nginx "/"' "service adds"
range() { sort -n | awk '{ v[NR] = $1 } END { if (v[1] == v[NR]) print v[1]; else print v[1] "-" v[NR] }'; }
for label in "${labels[@]}"; do
  for setting in "${settings[@]}"; do
    rows=$(awk -v l="$label" -v s="$setting" '$1 == l && $2 == s' "$results")
    printf '%-8s %-5s %14s %14s %14s %14s\n' "$label" "$setting" \
      "$(awk '{ print $3 }' <<<"$rows" | range)" "$(awk '{ print $4 }' <<<"$rows" | range)" \
      "$(awk '{ print $5 }' <<<"$rows" | range)" "$(awk '{ print $6 }' <<<"$rows" | range)"
  done
done

# syscall_counts <trace prefix>: "name count" over the benchmark's own threads;
# terminal-sim's process, which it starts, is left out.
syscall_counts() {
  local file
  for file in "$1".*; do
    grep -q 'execve(".*terminal-sim"' "$file" && continue
    cat "$file"
  done | awk 'match($0, /^[a-z_0-9]+\(/) { n[substr($0, 1, RLENGTH - 1)]++ } END { for (s in n) print s, n[s] }'
}

# System calls of one sign-on: the difference between a short and a long run,
# so start-up and warm-up drop out.
short=50
long=$((short + 200))
echo
echo "System calls per sign-on through HTTP (strace, ($long - $short) sign-ons, terminal-sim left out):"
for label in "${labels[@]}"; do
  for setting in "${settings[@]}"; do
    for n in $short $long; do
      mkdir -p "$SCRATCH_DIR/strace"
      prefix="$SCRATCH_DIR/strace/$label-$setting-$n"
      # shellcheck disable=SC2046
      (cd "$SCRATCH_DIR" && rm -rf "$SCRATCH_DIR/$label/logs" && strace -f -ff -o "$prefix" \
        "$SCRATCH_DIR/$label/v2service-signon-bench" "$n" --http-only $(flags_of "$setting") >/dev/null)
      syscall_counts "$prefix" > "$prefix.counts"
    done
    join -a 1 -a 2 -e 0 -o 0,1.2,2.2 <(sort "$SCRATCH_DIR/strace/$label-$setting-$short.counts") \
      <(sort "$SCRATCH_DIR/strace/$label-$setting-$long.counts") |
      awk -v l="$label" -v s="$setting" -v d=$((long - short)) '
        { per = ($3 - $2) / d; total += per; if (per >= 0.5) top = top sprintf(" %s %.0f", $1, per) }
        END { printf "%-8s logs %-4s %5.0f:%s\n", l, s, total, top }'
  done
done

# Instructions of one sign-on through HTTP in the benchmark's own process (the
# program's server, service and library, and the client), the same way.
short=10
long=$((short + 40))
echo
echo "Instructions per sign-on through HTTP (callgrind, ($long - $short) sign-ons, terminal-sim left out):"
for label in "${labels[@]}"; do
  for setting in "${settings[@]}"; do
    counts=()
    for n in $short $long; do
      out="$SCRATCH_DIR/callgrind-$label-$setting-$n"
      # shellcheck disable=SC2046
      (cd "$SCRATCH_DIR" && rm -rf "$SCRATCH_DIR/$label/logs" && valgrind -q --tool=callgrind --callgrind-out-file="$out" \
        "$SCRATCH_DIR/$label/v2service-signon-bench" "$n" --http-only $(flags_of "$setting") >/dev/null)
      counts+=("$(awk '/^(summary|totals):/ { print $2; exit }' "$out")")
    done
    awk -v l="$label" -v s="$setting" -v a="${counts[0]}" -v b="${counts[1]}" -v d=$((long - short)) \
      'BEGIN { printf "%-8s logs %-4s %9.0f instructions\n", l, s, (b - a) / d }'
  done
done
