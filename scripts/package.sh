#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds the release flavour and the Debian packages zefra_VERSION_ARCH.deb (the command),
# libzefra0_VERSION_ARCH.deb (the shared library) and libzefra-dev_VERSION_ARCH.deb into DIR
# (default build-release/packages), then runs lintian on them when it is installed.
#   scripts/package.sh [DIR]
# Each stage shows as one line with its time; what the stages print goes to
# build-logs/package.log. The last lines are the packages' SHA-256 sums. The packages are the
# same bytes from any folder at any time: their members carry the time SOURCE_DATE_EPOCH names,
# by default the last commit's (see cmake/package.cmake).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/stage.sh
stage_begin package
echo "stages log to $stage_log"
out=$(realpath -m "${1:-build-release/packages}")
stage "installing what packaging needs" scripts/install-deps.sh package
# Installed under /usr, the libraries go to Debian's multiarch folder.
stage "building zefra (release)" scripts/build.sh build-release -DCMAKE_BUILD_TYPE=Release \
  -DZEFRA_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr
make_packages() {
  rm -f "$out"/zefra_*.deb "$out"/libzefra[0-9]*_*.deb "$out"/libzefra-dev_*.deb
  (cd build-release && cpack -G DEB -B "$out")
  rm -rf "$out/_CPack_Packages"
}
stage "making the packages" make_packages
if command -v lintian >/dev/null; then
  # Findings below the error level do not stop the script, but are shown.
  lint() { lintian --fail-on error "$out"/*.deb | tee build-release/lintian.txt; }
  stage "checking them with lintian" lint
  sed 's/^/    /' build-release/lintian.txt
fi
(cd "$out" && sha256sum ./*.deb | sed "s|  \./|  $out/|")
