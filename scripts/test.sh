#!/usr/bin/env bash
# The whole test suite, from a fresh Debian machine: dependencies, the plain build with every
# unit and integration test (a private podman engine is started by the tests themselves), the
# same suite under AddressSanitizer and UndefinedBehaviorSanitizer, and a short fuzzing smoke.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

echo "== build and test"
scripts/build.sh build
ctest --test-dir build --output-on-failure -j 2

echo "== build and test with AddressSanitizer and UndefinedBehaviorSanitizer"
scripts/build.sh build-asan -DZEFRA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j 2

echo "== fuzzing smoke"
CC=clang CXX=clang++ scripts/build.sh build-fuzz -DZEFRA_FUZZ=ON -DZEFRA_TESTS=OFF
scripts/fuzz-smoke.sh build-fuzz "${FUZZ_SECONDS:-15}"
echo "== all tests passed"
