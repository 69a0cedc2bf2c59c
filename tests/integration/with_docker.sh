#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Runs a command against a fresh Docker Engine (see docker_engine.sh), which is stopped and removed
# afterwards whatever the command's outcome. The command finds the endpoints in
# ZEFRA_TEST_DOCKER_UNIX and ZEFRA_TEST_DOCKER_TCP, the engine's folder in ZEFRA_TEST_DOCKER_DIR
# and the script that drives it in ZEFRA_TEST_DOCKER_SCRIPT.
#   with_docker.sh COMMAND [ARG...]
# When the daemon cannot start, the run fails under CI=true; elsewhere it exits 77 (skipped) and
# says why.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

skip_or_fail() {
  if [[ ${CI:-} == true ]]; then
    echo "$0: $* (CI=true: failing)" >&2
    exit 1
  fi
  echo "SKIPPED: $*" >&2
  exit 77
}

[[ -x /usr/sbin/dockerd || -x /usr/bin/dockerd ]] && [[ -x /usr/bin/docker ]] ||
  skip_or_fail "no Docker Engine installed (scripts/install-deps.sh test installs docker.io)"
[[ $(id -u) -eq 0 ]] || skip_or_fail "dockerd needs root to start"

# A short folder: the daemon's sockets live under it, and Unix socket paths are limited.
dir=$(mktemp -d /tmp/zefra-docker.XXXXXX)
cleanup() { "$here/docker_engine.sh" stop "$dir" || true; }
trap cleanup EXIT
trap 'exit 130' INT TERM

endpoints=$("$here/docker_engine.sh" start "$dir") || skip_or_fail "the Docker Engine did not start"
ZEFRA_TEST_DOCKER_UNIX=$(sed -n 1p <<<"$endpoints")
ZEFRA_TEST_DOCKER_TCP=$(sed -n 2p <<<"$endpoints")
ZEFRA_TEST_DOCKER_DIR=$dir
ZEFRA_TEST_DOCKER_SCRIPT=$here/docker_engine.sh
export ZEFRA_TEST_DOCKER_UNIX ZEFRA_TEST_DOCKER_TCP ZEFRA_TEST_DOCKER_DIR ZEFRA_TEST_DOCKER_SCRIPT
"$@"
