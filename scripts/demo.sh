#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds zefra and runs it. With DOCKER_HOST set, it inspects IMAGE (default user/web) on that
# engine; without it, a private podman engine holding sample images is started for the demo and
# stopped afterwards.   scripts/demo.sh [IMAGE...]
# Each stage shows as one line with its time; what the stages print goes to build-logs/demo.log.
# The last lines are the two manifests.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/stage.sh
stage_begin demo
echo "stages log to $stage_log"
stage "installing what the demo needs" scripts/install-deps.sh demo
stage "building zefra (release)" \
  scripts/build.sh build-release -DCMAKE_BUILD_TYPE=Release -DZEFRA_TESTS=OFF
zefra=$PWD/build-release/zefra/contrib/zefra/zefra
images=("$@")
[ ${#images[@]} -gt 0 ] || images=(user/web)

if [ -z "${DOCKER_HOST:-}" ]; then
  engine=$(mktemp -d "${TMPDIR:-/tmp}/zefra-demo.XXXXXX")
  endpoints=$engine.endpoints
  trap 'tests/integration/engine.sh stop "$engine" >/dev/null 2>&1 || true; rm -f "$endpoints"' EXIT
  start_engine() { tests/integration/engine.sh start "$engine" >"$endpoints"; }
  stage "DOCKER_HOST is not set: starting a private podman engine in $engine" start_engine
  DOCKER_HOST=$(sed -n 1p "$endpoints")
  export DOCKER_HOST
fi

echo
echo "\$ DOCKER_HOST=$DOCKER_HOST zefra -json ${images[*]}"
"$zefra" -json "${images[@]}"
echo  # the JSON form ends without a newline
echo
echo "\$ DOCKER_HOST=$DOCKER_HOST zefra -yaml ${images[*]}"
"$zefra" -yaml "${images[@]}"
