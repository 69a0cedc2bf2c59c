#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Runs every libFuzzer target found in a fuzz build for a few seconds each, starting from its
# committed seeds (fuzz/corpus/<target>, copied so the committed corpus is never written to) and
# its dictionary (fuzz/dict/<target>.dict) when there is one.
#   scripts/fuzz-smoke.sh BUILD_DIR [SECONDS]
# Prints one line per target, its runs and its result; libFuzzer's own output goes to
# BUILD_DIR/fuzz-smoke/<target>.log, whose last lines are shown when a target finds something.
# Exits 1 when a target finds something or none was built.
set -euo pipefail
dir=$1; seconds=${2:-15}
root=$(cd "$(dirname "$0")/.." && pwd)
logs=$dir/fuzz-smoke
mkdir -p "$logs"
found=0 failed=0
while IFS= read -r target; do
  found=$((found + 1))
  name=$(basename "$target")
  log=$logs/$name.log
  corpus=$(mktemp -d)
  [ -d "$root/fuzz/corpus/$name" ] && cp -R "$root/fuzz/corpus/$name/." "$corpus/"
  args=(-max_total_time="$seconds" -max_len=4096 -print_final_stats=1 -artifact_prefix="$logs/$name-")
  [ -f "$root/fuzz/dict/$name.dict" ] && args+=(-dict="$root/fuzz/dict/$name.dict")
  status=0
  "$target" "${args[@]}" "$corpus" >"$log" 2>&1 || status=$?
  rm -rf "$corpus"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  if [ "$status" -eq 0 ]; then
    printf '%-24s %10s runs, no findings\n' "$name" "${runs:-?}"
  else
    failed=$((failed + 1))
    printf '%-24s %10s runs, FAILED (status %d); the last lines of %s:\n' "$name" "${runs:-?}" \
      "$status" "$log"
    tail -n 20 "$log" | sed 's/^/    /'
  fi
done < <(find "$dir" -path "$logs" -prune -o -type f -name 'fuzz_*' -perm -u+x -print | sort)
[ "$found" -gt 0 ] || { echo "no fuzz targets were built"; exit 1; }
[ "$failed" -eq 0 ] || exit 1
