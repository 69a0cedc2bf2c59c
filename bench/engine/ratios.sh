#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# What a TCP run costs beside a Unix-socket run and beside the peers, for one image inspection
# (zefra -json user/web), against a fresh podman engine (tests/integration/engine.sh) and, where
# one can start, a Docker Engine (tests/integration/docker_engine.sh):
#   instructions (callgrind) of zefra over the Unix socket and over TCP, and of curl and of the
#                raw-socket floor over TCP;
#   CPU          user + system of each finished child, as paired medians of runs in turn with the
#                10th and 90th percentiles of the pairwise ratios as the noise:
#                zefra TCP / zefra Unix, curl / zefra over TCP and over Unix, zefra / floor over
#                each transport.
#   bench/engine/ratios.sh [BUILD_DIR]   BUILD_DIR (default build) configured with -DZEFRA_BENCH=ON.
# RUNS (default 100) sets the pairs per ratio; ZEFRA=PATH measures another zefra binary (an older
# build, for a before-and-after). Results are printed and kept as BUILD_DIR/bench-engine-ratios.md.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${RUNS:-100}
zefra=${ZEFRA:-$build/zefra/contrib/zefra/zefra}
floor=$build/bench/engine/engine_floor
pairs=$build/bench/engine/engine_cpu_pairs
for tool in "$zefra" "$floor" "$pairs"; do
  [[ -x $tool ]] || { echo "$0: $tool is not built (configure with -DZEFRA_BENCH=ON)" >&2; exit 1; }
done
command -v valgrind >/dev/null || { echo "$0: valgrind is needed for the instruction counts" >&2; exit 1; }

podman_dir=$(mktemp -d "${TMPDIR:-/tmp}/zefra-ratios-podman.XXXXXX")
docker_dir=$(mktemp -d "${TMPDIR:-/tmp}/zefra-ratios-docker.XXXXXX")
rmdir "$podman_dir" "$docker_dir"
cleanup() {
  "$root/tests/integration/engine.sh" stop "$podman_dir" >/dev/null 2>&1 || true
  "$root/tests/integration/docker_engine.sh" stop "$docker_dir" >/dev/null 2>&1 || true
}
trap cleanup EXIT

# Instructions of one run; "-" when it did not succeed.
instructions() {
  local out
  out=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null) || {
    echo -
    return
  }
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' <<<"$out"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "-" || b == "-" || b == 0) print "-"; else printf "%.2f", a / b }'; }

report=$build/bench-engine-ratios.md
{
  echo "| engine | figure | A | B | A / B (p10-p90) |"
  echo "|---|---|---|---|---|"
} >"$report"

measure() {
  local name=$1 unix=$2 tcp=$3
  local socket=${unix#unix://} address=${tcp#tcp://}
  local target=/images/user/web/json
  local i_unix i_tcp i_curl i_floor
  i_unix=$(DOCKER_HOST=$unix instructions "$zefra" -json user/web)
  i_tcp=$(DOCKER_HOST=$tcp instructions "$zefra" -json user/web)
  i_curl=$(instructions curl -s --noproxy '*' "http://$address$target")
  i_floor=$(instructions "$floor" "$address" "$target")
  {
    echo "| $name | instructions: zefra TCP / zefra Unix | $i_tcp | $i_unix | $(ratio "$i_tcp" "$i_unix") |"
    echo "| $name | instructions: curl TCP / zefra TCP | $i_curl | $i_tcp | $(ratio "$i_curl" "$i_tcp") |"
    echo "| $name | instructions: zefra TCP / floor TCP | $i_tcp | $i_floor | $(ratio "$i_tcp" "$i_floor") |"
  } >>"$report"

  # One paired CPU figure: the label, then the two commands split by "--".
  cpu() {
    local label=$1
    shift
    local a b r p10 p90 out
    # Captured first: a failing meter inside a process substitution would escape set -e.
    out=$("$pairs" "$runs" "$@")
    read -r a b r p10 p90 <<<"$out"
    echo "| $name | CPU ms: $label | $a | $b | $r ($p10-$p90) |" >>"$report"
  }
  cpu "zefra TCP / zefra Unix" DOCKER_HOST="$tcp" "$zefra" -json user/web -- \
    DOCKER_HOST="$unix" "$zefra" -json user/web
  cpu "curl TCP / zefra TCP" curl -s --noproxy '*' "http://$address$target" -- \
    DOCKER_HOST="$tcp" "$zefra" -json user/web
  cpu "curl Unix / zefra Unix" curl -s --unix-socket "$socket" "http://d$target" -- \
    DOCKER_HOST="$unix" "$zefra" -json user/web
  cpu "zefra TCP / floor TCP" DOCKER_HOST="$tcp" "$zefra" -json user/web -- \
    "$floor" "$address" "$target"
  cpu "zefra Unix / floor Unix" DOCKER_HOST="$unix" "$zefra" -json user/web -- \
    "$floor" "$socket" "$target"
}

mapfile -t podman < <("$root/tests/integration/engine.sh" start "$podman_dir")
measure podman "${podman[0]}" "${podman[1]}"
if mapfile -t docker < <("$root/tests/integration/docker_engine.sh" start "$docker_dir" 2>/dev/null) &&
  [[ ${#docker[@]} -eq 2 ]]; then
  measure dockerd "${docker[0]}" "${docker[1]}"
else
  echo "| dockerd | not measured: no Docker Engine could start here | | | |" >>"$report"
fi
cat "$report"
