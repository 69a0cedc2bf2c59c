# SPDX-License-Identifier: Apache-2.0
# shellcheck shell=bash
# Stages of the set-up scripts, sourced by them. Each stage shows as one line with its time while
# everything it prints goes to one log file; when a stage fails, the log's last lines are shown
# and the script stops with the stage's status.
#
#   stage_begin NAME                 the log is build-logs/NAME.log in the checkout (emptied);
#                                    stage_started holds the time the script began
#   stage "TITLE" COMMAND [ARG...]   runs the command, prints "TITLE ... 12 s"
#   stage_elapsed SECONDS            "12 s", "3 min 05 s"
#
# A stage's command may be a shell function: it runs in the background and is waited for, so
# `set -e` holds inside it as everywhere else.

stage_begin() {
  local root
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  mkdir -p "$root/build-logs"
  stage_log=$root/build-logs/$1.log
  : >"$stage_log"
  # shellcheck disable=SC2034 # read by the scripts that source this one
  stage_started=$SECONDS
}

stage_elapsed() {
  local seconds=$1
  if [ "$seconds" -lt 60 ]; then
    printf '%d s' "$seconds"
  else
    printf '%d min %02d s' $((seconds / 60)) $((seconds % 60))
  fi
}

stage() {
  local title=$1 start=$SECONDS status=0
  shift
  printf '%s ...' "$title"
  printf '== %s\n' "$title" >>"$stage_log"
  "$@" >>"$stage_log" 2>&1 </dev/null &
  wait $! || status=$?
  if [ "$status" -ne 0 ]; then
    printf ' failed after %s (status %d); the last lines of %s:\n' \
      "$(stage_elapsed $((SECONDS - start)))" "$status" "$stage_log"
    tail -n "${STAGE_TAIL_LINES:-40}" "$stage_log" | sed 's/^/    /'
    exit "$status"
  fi
  printf ' %s\n' "$(stage_elapsed $((SECONDS - start)))"
}
