#!/usr/bin/env bash
# Runs every libFuzzer target found in a fuzz build for a few seconds each.
set -euo pipefail
dir=$1; seconds=${2:-15}
found=0
while IFS= read -r target; do
  found=1
  echo "-- $(basename "$target") for ${seconds}s"
  corpus=$(mktemp -d)
  "$target" -max_total_time="$seconds" -max_len=4096 -print_final_stats=0 "$corpus" 2>&1 | tail -n 2
  rm -rf "$corpus"
done < <(find "$dir" -type f -name 'fuzz_*' -perm -u+x | sort)
[ "$found" = 1 ] || { echo "no fuzz targets were built"; exit 1; }
