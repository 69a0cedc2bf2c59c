#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Runs a command against a fresh podman engine (see engine.sh), which is stopped and removed
# afterwards whatever the command's outcome. The command finds the endpoints in
# ZEFRA_TEST_UNIX_ENDPOINT and ZEFRA_TEST_TCP_ENDPOINT.
#   with_engine.sh COMMAND [ARG...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d "${TMPDIR:-/tmp}/zefra-engine.XXXXXX")
cleanup() { "$here/engine.sh" stop "$dir" || true; }
trap cleanup EXIT
trap 'exit 130' INT TERM

endpoints=$("$here/engine.sh" start "$dir")
ZEFRA_TEST_UNIX_ENDPOINT=$(sed -n 1p <<<"$endpoints")
ZEFRA_TEST_TCP_ENDPOINT=$(sed -n 2p <<<"$endpoints")
export ZEFRA_TEST_UNIX_ENDPOINT ZEFRA_TEST_TCP_ENDPOINT
"$@"
