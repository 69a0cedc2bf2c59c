#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds zefra and runs it. With DOCKER_HOST set, it inspects IMAGE (default user/web) on that
# engine; without it, a private podman engine holding sample images is started for the demo and
# stopped afterwards.   scripts/demo.sh [IMAGE...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh demo
scripts/build.sh build-release -DCMAKE_BUILD_TYPE=Release -DZEFRA_TESTS=OFF
zefra=$PWD/build-release/zefra/contrib/zefra/zefra
images=("$@")
[ ${#images[@]} -gt 0 ] || images=(user/web)

demo() {
  echo "\$ DOCKER_HOST=$DOCKER_HOST zefra -json ${images[*]}"
  "$zefra" -json "${images[@]}"
  echo
  echo "\$ DOCKER_HOST=$DOCKER_HOST zefra -yaml ${images[*]}"
  "$zefra" -yaml "${images[@]}"
}

if [ -n "${DOCKER_HOST:-}" ]; then
  demo
else
  dir=$(mktemp -d "${TMPDIR:-/tmp}/zefra-demo.XXXXXX")
  trap 'tests/integration/engine.sh stop "$dir" >/dev/null 2>&1 || true' EXIT
  echo "DOCKER_HOST is not set: starting a private podman engine in $dir"
  DOCKER_HOST=$(tests/integration/engine.sh start "$dir" | sed -n 1p)
  export DOCKER_HOST
  demo
fi
