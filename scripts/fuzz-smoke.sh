#!/usr/bin/env bash
# Runs every libFuzzer target found in a fuzz build for a few seconds each, starting from its
# committed seeds (fuzz/corpus/<target>, copied so the committed corpus is never written to) and
# its dictionary (fuzz/dict/<target>.dict) when there is one.
set -euo pipefail
dir=$1; seconds=${2:-15}
root=$(cd "$(dirname "$0")/.." && pwd)
found=0
while IFS= read -r target; do
  found=1
  name=$(basename "$target")
  echo "-- $name for ${seconds}s"
  corpus=$(mktemp -d)
  [ -d "$root/fuzz/corpus/$name" ] && cp -R "$root/fuzz/corpus/$name/." "$corpus/"
  args=(-max_total_time="$seconds" -max_len=4096 -print_final_stats=0)
  [ -f "$root/fuzz/dict/$name.dict" ] && args+=(-dict="$root/fuzz/dict/$name.dict")
  "$target" "${args[@]}" "$corpus" 2>&1 | tail -n 2
  rm -rf "$corpus"
done < <(find "$dir" -type f -name 'fuzz_*' -perm -u+x | sort)
[ "$found" = 1 ] || { echo "no fuzz targets were built"; exit 1; }
