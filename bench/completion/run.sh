#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The bash completion's cost for an image name against listings of several lengths, measured
# with hyperfine: a stand-in docker on a PATH of its own lists N names, and one completion of an
# empty word runs in a fresh bash. With a second completion script (another commit's), both are
# measured on the same listings.
#   bench/completion/run.sh [BASELINE_COMPLETION]
# Environment: NAMES (default "1000 100000 1000000"), RUNS (default 5).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
scripts=("$root/zefra/contrib/zefra/completion/zefra")
[[ -n ${1:-} ]] && scripts=("$(cd "$(dirname "$1")" && pwd)/$(basename "$1")" "${scripts[@]}")
command -v hyperfine >/dev/null || { echo "run.sh: needs hyperfine" >&2; exit 1; }

dir=$(mktemp -d "${TMPDIR:-/tmp}/zefra-completion.XXXXXX")
trap 'rm -rf "$dir"' EXIT
for tool in timeout cat; do ln -s "$(type -P "$tool")" "$dir/$tool"; done

commands=()
for count in ${NAMES:-1000 100000 1000000}; do
  mkdir -p "$dir/$count"
  for tool in timeout cat; do ln -s "$dir/$tool" "$dir/$count/$tool"; done
  printf '%s\n' '#!/bin/sh' "exec $(type -P seq) -f 'user/image%.0f:latest' $count" \
    >"$dir/$count/docker"
  chmod +x "$dir/$count/docker"
  for script in "${scripts[@]}"; do
    # shellcheck disable=SC2016 # expanded by the bash that hyperfine runs
    commands+=("PATH=$dir/$count $BASH --norc --noprofile -c 'source $script; COMP_LINE=\"zefra \"; COMP_POINT=6; _zefra'")
  done
done
hyperfine --style basic --runs "${RUNS:-5}" --shell bash "${commands[@]}"
