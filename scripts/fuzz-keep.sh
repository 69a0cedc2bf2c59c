#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Adds inputs that a fuzzing campaign found to a target's committed seeds, once their fault is
# mended:
#   scripts/fuzz-keep.sh TARGET FILE...
# Builds TARGET in the fuzz build ($ZEFRA_FUZZ_BUILD, default build-fuzz in the checkout), runs it
# once on each FILE, and copies the file to fuzz/corpus/TARGET/found-<sha1> only when the target
# passes it: a seed that still fails would fail the fuzzing smoke on every run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZEFRA_FUZZ_BUILD:-$root/build-fuzz}
[ $# -ge 2 ] || { echo "usage: scripts/fuzz-keep.sh TARGET FILE..." >&2; exit 2; }
name=$1
shift
[ -f "$build/build.ninja" ] || { echo "no fuzz build in $build: run scripts/fuzz.sh first" >&2; exit 1; }
cmake --build "$build" -j2 --target "$name" >/dev/null
binary=$build/$(find "$build" -name "$name" -type f -perm -u+x -printf '%P\n' -quit)
seeds=$root/fuzz/corpus/$name
mkdir -p "$seeds"
status=0
for file in "$@"; do
  if ! "$binary" -runs=1 "$file" >/dev/null 2>&1; then
    echo "$file: $name still fails on it; not kept" >&2
    status=1
    continue
  fi
  kept=$seeds/found-$(sha1sum <"$file" | cut -c1-16)
  cp "$file" "$kept"
  echo "kept ${kept#"$root"/}"
done
exit "$status"
