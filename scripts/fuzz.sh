#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# A longer fuzzing campaign: scripts/fuzz.sh [TARGET|all] [MINUTES]
#
# Builds the libFuzzer targets (clang, ZEFRA_FUZZ) in build-fuzz, then runs TARGET, or every
# target at once, for MINUTES (default 10) of wall time at the lowest priority. Each target keeps
# its own corpus between runs in $ZEFRA_FUZZ_STATE (default .fuzz/ in the checkout, ignored by
# git), starting from the committed seeds in fuzz/corpus/<target> and its dictionary
# fuzz/dict/<target>.dict when there is one; the seeds themselves are never written to. Crashes,
# leaks, time-outs and undefined behaviour stop a target and are kept under findings/<target>/.
# At the end one line per target gives its executions, coverage (cov, ft) and the number of
# findings kept, then the first error line of this run and the path of every finding.
#
# A finding, once its fault is mended, joins the committed seeds, so that the fuzzing smoke of
# scripts/test.sh tries it on every run from then on:
#   scripts/fuzz-keep.sh TARGET $ZEFRA_FUZZ_STATE/findings/TARGET/crash-...
# (which is a copy into fuzz/corpus/TARGET/ that first checks that the target now passes it).
# A smaller input that fails the same way is easier to read:
#   build-fuzz/.../TARGET -minimize_crash=1 -runs=20000 -exact_artifact_path=small FINDING
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target=${1:-all}
minutes=${2:-10}
build=${ZEFRA_FUZZ_BUILD:-$root/build-fuzz}
state=${ZEFRA_FUZZ_STATE:-$root/.fuzz}

if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DZEFRA_FUZZ=ON -DZEFRA_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
fi
all_targets=$(ninja -C "$build" -t targets all | sed -n 's/^\(fuzz_[a-z0-9_]*\): phony$/\1/p' | sort)
if [ "$target" = all ]; then targets=$all_targets; else targets=$target; fi
# shellcheck disable=SC2086
cmake --build "$build" -j2 --target $targets >/dev/null

run_one() {
  local name=$1 corpus="$state/corpus/$1" findings="$state/findings/$1" log="$state/logs/$1.log"
  mkdir -p "$corpus" "$findings" "$(dirname "$log")"
  local args=(-max_total_time=$((minutes * 60)) -print_final_stats=1 -artifact_prefix="$findings/")
  [ -f "$root/fuzz/dict/$name.dict" ] && args+=(-dict="$root/fuzz/dict/$name.dict")
  local seeds=()
  [ -d "$root/fuzz/corpus/$name" ] && seeds+=("$root/fuzz/corpus/$name")
  # The first folder receives what the run finds; the seed folder is only read.
  nice -n 19 "$build/$(find "$build" -name "$name" -type f -perm -u+x -printf '%P\n' -quit)" \
    "${args[@]}" "$corpus" "${seeds[@]}" >"$log" 2>&1 || true
}

summary() {
  local name=$1 log="$state/logs/$1.log"
  local execs cov ft found
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n1 | cut -d' ' -f2)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -n1 | cut -d' ' -f2)
  found=$(find "$state/findings/$name" -type f | wc -l)
  printf '%-22s execs=%-10s cov=%-6s ft=%-6s findings=%s\n' "$name" "${execs:-?}" "${cov:-?}" \
    "${ft:-?}" "$found"
  grep -m1 -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error)' "$log" | sed 's/^/    /' || true
  find "$state/findings/$name" -type f | sort | sed 's/^/    finding: /'
}

echo "fuzzing $(echo $targets | wc -w) target(s) for $minutes minute(s); state in $state"
pids=()
for name in $targets; do
  run_one "$name" &
  pids+=($!)
done
wait "${pids[@]}"
for name in $targets; do summary "$name"; done
