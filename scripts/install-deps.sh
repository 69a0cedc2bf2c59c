#!/usr/bin/env bash
# Installs everything zefra needs to build, test, fuzz, benchmark and demo on Debian.
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; else sudo=""; fi
packages=(
  ca-certificates git tar curl openssl
  cmake ninja-build g++ clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libyaml-dev libhttp-parser-dev libcurl4-openssl-dev
  nlohmann-json3-dev libyaml-cpp-dev
  podman hyperfine
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
