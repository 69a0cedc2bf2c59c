#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The whole test suite, from a fresh Debian machine: dependencies, the plain build with every
# unit, integration and install/package test (a private podman engine is started by the tests
# themselves), the same suite under AddressSanitizer and UndefinedBehaviorSanitizer, and a short
# fuzzing smoke. Each flavour is configured and compiled once; ccache keeps the compiles for the
# next run on the same machine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
jobs=$(nproc)

echo "== build and test"
scripts/build.sh build
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== build and test with AddressSanitizer and UndefinedBehaviorSanitizer"
scripts/build.sh build-asan -DZEFRA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" --label-exclude package

echo "== fuzzing smoke"
CC=clang CXX=clang++ scripts/build.sh build-fuzz -DZEFRA_FUZZ=ON -DZEFRA_TESTS=OFF
scripts/fuzz-smoke.sh build-fuzz "${FUZZ_SECONDS:-15}"
command -v ccache >/dev/null && ccache --show-stats | sed -n '1,6p'
echo "== all tests passed"
