#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The large-list benchmark: the dense v1beta1 pod list at several sizes, as JSON and as YAML,
# generated here (not kept); for each, Decode, EncodeToVersion and the two together, each run in
# a process of its own by list_driver so that its peak resident size is its own. Prints one
# table: CPU time (user + system), the kernel's share, MB/s of input (of output for encoding),
# peak resident size and its ratio to the text (the process's own few megabytes included), minor
# page faults, and what the work must hold at once (for decode + encode: the text, the decoded
# list and the written text) with the peak's ratio to it. MB are 10^6 bytes throughout.
#   bench/lists/run.sh [BUILD_DIR [BASELINE_DIR]]
#     BUILD_DIR defaults to build-rel; configure it with -DCMAKE_BUILD_TYPE=Release
#     -DZEFRA_BENCH=ON. With BASELINE_DIR, a build of another commit (with this folder copied in
#     when it has none), every measurement is taken with both, one after the other, on the same
#     texts: the rows marked "base" and "now".
# Environment: PODS (default "1000 10000 100000"), FORMATS (default "json yaml"),
# OPS (default "decode encode both both-release json-reader"; both-release is both with the text
# released after Decode; json-reader is the JSON reader filling the v1beta1 records, for JSON
# only), RUNS (default 1; the run with the least CPU time is shown), HUGE_PAGES (off: the drivers
# get no huge pages, whatever the code advises).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build-rel}" && pwd)
drivers=("$build/bench/lists/list_driver")
names=(now)
if [[ -n ${2:-} ]]; then
  drivers=("$(cd "$2" && pwd)/bench/lists/list_driver" "${drivers[@]}")
  names=(base now)
fi
for driver in "${drivers[@]}"; do
  [[ -x $driver ]] || { echo "run.sh: no $driver; build the list_driver target" >&2; exit 1; }
done
writer=${drivers[-1]}  # writes the texts both builds read
pods_list=${PODS:-1000 10000 100000}
formats=${FORMATS:-json yaml}
ops=${OPS:-decode encode both both-release json-reader}
runs=${RUNS:-1}

dir=$(mktemp -d "${TMPDIR:-/tmp}/zefra-lists.XXXXXX")
trap 'rm -rf "$dir"' EXIT

# The least-CPU line of RUNS runs of one measurement.
best_of() {
  local i
  for ((i = 0; i < runs; i++)); do "$driver" "$@" | sed -n 1p; done |
    awk '{ print $3 + $4, $0 }' | sort -n | sed -n 1p | cut -d' ' -f2-
}

printf '| %-6s | %-4s | %-11s | %-5s | %9s | %8s | %6s | %8s | %9s | %6s | %9s | %9s | %6s |\n' \
  pods form op build "text MB" "CPU s" "sys %" "MB/s" "peak MB" "x text" "minflt" "held MB" \
  "x held"
printf '|%s|\n' "--------|------|-------------|-------|-----------|----------|--------|----------|-----------|--------|-----------|-----------|--------"
for pods in $pods_list; do
  for form in $formats; do
    file=$dir/pods-$pods.$form
    "$writer" write "$pods" "$form" "$file"
    bytes=$(stat -c %s "$file")
    for op in $ops; do
      for b in "${!drivers[@]}"; do
        driver=${drivers[b]}
        case $op in
          encode) [[ $form == json ]] || continue; line=$(best_of encode "$pods") ;;
          json-reader) [[ $form == json ]] || continue; line=$(best_of json-reader "$file") ;;
          *) line=$(best_of "$op" "$file") ;;
        esac
        read -r _ _ user sys rss faults held <<<"$line"
        # Encoding writes the JSON text; its MB/s are of that text, the same size as the input's.
        awk -v pods="$pods" -v form="$form" -v op="$op" -v name="${names[b]}" -v bytes="$bytes" \
          -v user="$user" -v sys="$sys" -v rss="$rss" -v faults="$faults" -v held="${held:-}" 'BEGIN {
            cpu = user + sys; mb = bytes / 1e6; peak = rss * 1024 / 1e6
            share = 0; rate = 0
            if (cpu > 0) { share = 100 * sys / cpu; rate = mb / cpu }
            printf "| %-6s | %-4s | %-11s | %-5s | %9.1f | %8.3f | %5.1f%% | %8.1f | %9.1f | %6.2f | %9d |",
              pods, form, op, name, mb, cpu, share, rate, peak, peak / mb, faults
            # A driver of an older commit does not tell what is held.
            if (held == "") printf " %9s | %6s |\n", "-", "-"
            else printf " %9.1f | %6.3f |\n", held * 1024 / 1e6, rss / held }'
      done
    done
  done
done
