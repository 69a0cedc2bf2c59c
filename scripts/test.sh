#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The whole test suite, from a fresh Debian machine: dependencies, the plain build with every
# unit, integration and install/package test (a private podman engine is started by the tests
# themselves), the same suite under AddressSanitizer and UndefinedBehaviorSanitizer, the test of
# one scheme used from several threads under ThreadSanitizer, and a fuzzing smoke of FUZZ_RUNS
# inputs per target (default 50000) that tries the same inputs on every run of the same commit.
# Each flavour is configured and compiled once; ccache keeps the compiles for the next run on the
# same machine.
# Each stage shows as one line with its time as it ends; what the stages print goes to
# build-logs/test.log. The last lines are the summary.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/stage.sh
stage_begin test
echo "stages log to $stage_log"
jobs=$(nproc)

# Runs one flavour's tests; the log keeps ctest's whole output, the console its summary line
# and the reason of every skipped test.
run_tests() {
  local build=$1
  shift
  ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"
}
test_summary() {
  local build=$1 line
  line=$(grep -E '^[0-9]+% tests passed' "$stage_log" | tail -n 1)
  echo "    $line"
  scripts/skip-reasons.sh "$build" | sed 's/^/    /'
  tested+=("${line##* out of } $2")
}
tested=()

stage "installing what the tests need" scripts/install-deps.sh test

stage "building the plain flavour" scripts/build.sh build
stage "testing the plain flavour" run_tests build
test_summary build "tests plain"

stage "building with AddressSanitizer and UndefinedBehaviorSanitizer" \
  scripts/build.sh build-asan -DZEFRA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
stage "testing with AddressSanitizer and UndefinedBehaviorSanitizer" \
  run_tests build-asan --label-exclude package
test_summary build-asan "under the sanitizers"

# Only the threads test and what it links are built with ThreadSanitizer. Its runtime wants the
# address space laid out its own way, which high address randomisation can break: the test runs
# without randomisation (setarch -R), the same way on every kernel.
BUILD_TARGETS=api_threads_test stage "building the threads test with ThreadSanitizer" \
  scripts/build.sh build-tsan -DZEFRA_TSAN=ON
stage "testing threads with ThreadSanitizer" \
  setarch "$(uname -m)" -R ctest --test-dir build-tsan --output-on-failure -R '^api_threads_test\.'
test_summary build-tsan "threads test under ThreadSanitizer"

CC=clang CXX=clang++ stage "building the fuzzing targets" \
  scripts/build.sh build-fuzz -DZEFRA_FUZZ=ON -DZEFRA_TESTS=OFF
fuzz_runs=${FUZZ_RUNS:-50000}
echo "fuzzing smoke, $fuzz_runs runs per target from the committed seeds:"
scripts/fuzz-smoke.sh build-fuzz "$fuzz_runs" | tee build-fuzz/fuzz-smoke.txt | sed 's/^/    /'
tested+=("$(grep -c ' runs, ' build-fuzz/fuzz-smoke.txt) fuzz targets")

summary=$(printf '%s, ' "${tested[@]}")
echo "all tests passed in $(stage_elapsed $((SECONDS - stage_started))): ${summary%, }"

