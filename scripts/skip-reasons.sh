#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Lists the test cases the last ctest run in BUILD_DIR skipped, one line each with its reason:
#   skipped: NAME: REASON           (sorted by name)
# ctest shows a skipped test as "(Skipped)" only; the reason GoogleTest printed
# (GTEST_SKIP() << reason) is kept in ctest's log of the run, Testing/Temporary/LastTest.log.
# A program run as one test (not case by case) names the case in brackets after the test.
#   scripts/skip-reasons.sh BUILD_DIR
set -euo pipefail
log=$1/Testing/Temporary/LastTest.log
[ -f "$log" ] || { echo "no test log in $1" >&2; exit 1; }
# GoogleTest writes a skip as "FILE:LINE: Skipped", the reason's lines, then
# "[  SKIPPED ] Suite.Case (N ms)"; its closing list repeats the names without a reason.
awk '
  /^[0-9]+\/[0-9]+ Test: / { test = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", test); open = 0; next }
  /: Skipped$/ { open = 1; reason = ""; next }
  open && /^\[  SKIPPED \] / {
    open = 0
    gcase = $4
    name = test
    if (substr(test, length(test) - length(gcase) + 1) != gcase) name = test " [" gcase "]"
    print "skipped: " name ": " (reason == "" ? "(no reason given)" : reason)
    next
  }
  open && NF { reason = (reason == "" ? "" : reason " ") $0 }
' "$log" | LC_ALL=C sort
