#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Installs the Debian packages zefra needs for the given purposes (default: build).
#   scripts/install-deps.sh [build|package|test|bench|demo]...
#     build    compile the command and the library: a packager's build dependencies
#     package  build, plus what `cpack -G DEB`, lintian and hardening-check use
#     test     everything scripts/test.sh runs: build and package, GoogleTest, a podman engine,
#              openssl's test server, clang's libFuzzer, groff and pkg-config for the install checks
#     bench    build, plus Google Benchmark, nlohmann-json, yaml-cpp, hyperfine, valgrind and a
#              podman engine
#     demo     build, plus a podman engine for scripts/demo.sh
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; else sudo=""; fi

build=(cmake ninja-build g++ ccache libyaml-dev libhttp-parser-dev libcurl4-openssl-dev)
package=(dpkg-dev file lintian devscripts)
engine=(podman curl)
packages=()
[ $# -gt 0 ] || set -- build
for purpose in "$@"; do
  case $purpose in
    build) packages+=("${build[@]}") ;;
    package) packages+=("${build[@]}" "${package[@]}") ;;
    test) packages+=("${build[@]}" "${package[@]}" "${engine[@]}" docker.io libgtest-dev openssl
      clang libclang-rt-14-dev groff-base pkgconf tmux) ;;
    bench) packages+=("${build[@]}" "${engine[@]}" libbenchmark-dev nlohmann-json3-dev
      libyaml-cpp-dev hyperfine valgrind) ;;
    demo) packages+=("${build[@]}" "${engine[@]}") ;;
    *) echo "usage: $0 [build|package|test|bench|demo]..." >&2; exit 2 ;;
  esac
done

missing=()
for p in $(printf '%s\n' "${packages[@]}" | sort -u); do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ $status == *"install ok installed"* ]] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
