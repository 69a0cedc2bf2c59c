#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Runs every libFuzzer target found in a fuzz build for a fixed number of inputs, from its
# committed seeds (fuzz/corpus/<target>, only read) and its dictionary (fuzz/dict/<target>.dict)
# when there is one.
#   scripts/fuzz-smoke.sh BUILD_DIR [RUNS]
# The smoke is a check, not a search: one process per target, a fixed random seed, RUNS inputs
# (default 50000) and no time limit, with the seeds handed over in name order. The same commit,
# built by the same clang, thus tries the same inputs and gives the same verdict on every run,
# however fast the machine. What the mutations find is kept nowhere; scripts/fuzz.sh is the
# random, longer campaign that searches.
# Prints one line per target, its runs and its result; libFuzzer's own output goes to
# BUILD_DIR/fuzz-smoke/<target>.log, whose last lines are shown when a target finds something.
# Exits 1 when a target finds something or none was built.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$(realpath --relative-to="$root" "$1"); runs=${2:-50000}
seed=1
cd "$root"
logs=$dir/fuzz-smoke
mkdir -p "$logs"

# Which inputs libFuzzer tries next depends on what the last ones covered, and a little of that
# depends on addresses: how deep the stack went (frames are aligned), and the order of what is
# kept by address. So every target runs with the addresses fixed (no randomisation), the same
# environment, and paths relative to the checkout: given the same BUILD_DIR, the same arguments
# wherever the checkout is. Where the address randomisation cannot be turned off, the inputs
# after the first change of path may differ.
fixed=(env -i PATH=/usr/bin:/bin)
for name in ASAN_OPTIONS UBSAN_OPTIONS; do
  [ -n "${!name:-}" ] && fixed+=("$name=${!name}")
done
if setarch "$(uname -m)" -R true 2>/dev/null; then
  fixed=(setarch "$(uname -m)" -R "${fixed[@]}")
else
  echo "note: address randomisation cannot be turned off here; the inputs tried may vary"
fi

found=0 failed=0
while IFS= read -r target; do
  found=$((found + 1))
  name=$(basename "$target")
  log=$logs/$name.log
  # A timeout only a hang reaches: every input takes milliseconds. No mutations from the values
  # of recent comparisons (-use_cmp=0): those include addresses.
  args=(-seed="$seed" -runs="$runs" -use_cmp=0 -max_len=4096 -timeout=60 -reload=0
    -print_final_stats=1 -artifact_prefix="$logs/$name-")
  [ -f "fuzz/dict/$name.dict" ] && args+=(-dict="fuzz/dict/$name.dict")
  # libFuzzer keeps the order of the seeds it is given, and a folder would give them in the file
  # system's order. The list is comma-separated (seed names have no commas) and must not end in
  # a line break, which would become part of the last name.
  seeds=$logs/$name.seeds
  : >"$seeds"
  if [ -d "fuzz/corpus/$name" ]; then
    find "fuzz/corpus/$name" -type f | LC_ALL=C sort | paste -sd, | tr -d '\n' >"$seeds"
  fi
  if grep -q . "$seeds"; then args+=(-seed_inputs=@"$seeds"); fi
  status=0
  "${fixed[@]}" "$target" "${args[@]}" >"$log" 2>&1 || status=$?
  done_runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  if [ "$status" -eq 0 ]; then
    printf '%-24s %10s runs, no findings\n' "$name" "${done_runs:-?}"
  else
    failed=$((failed + 1))
    printf '%-24s %10s runs, FAILED (status %d); the last lines of %s:\n' "$name" \
      "${done_runs:-?}" "$status" "$log"
    tail -n 20 "$log" | sed 's/^/    /'
  fi
done < <(find "$dir" -path "$logs" -prune -o -type f -name 'fuzz_*' -perm -u+x -print | sort)
[ "$found" -gt 0 ] || { echo "no fuzz targets were built"; exit 1; }
[ "$failed" -eq 0 ] || exit 1
