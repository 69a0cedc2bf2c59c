#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds the release flavour and the Debian packages zefra_VERSION_ARCH.deb and
# libzefra-dev_VERSION_ARCH.deb into DIR (default build-release/packages), then runs lintian on
# them when it is installed.   scripts/package.sh [DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build-release/packages}")
scripts/install-deps.sh package
# Installed under /usr, the libraries go to Debian's multiarch folder.
scripts/build.sh build-release -DCMAKE_BUILD_TYPE=Release -DZEFRA_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr
(cd build-release && cpack -G DEB -B "$out" >/dev/null)
rm -rf "$out/_CPack_Packages"
ls -1 "$out"/*.deb
if command -v lintian >/dev/null; then
  lintian --fail-on error "$out"/*.deb
fi
