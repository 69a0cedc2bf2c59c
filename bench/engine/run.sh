#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Cost of inspecting one image, against a fresh podman engine (tests/integration/engine.sh):
#   over the Unix socket: zefra -json, the same command linked against libzefra.so
#                         (zefra_on_shared), the engine client alone (engine_fetch), the
#                         raw-socket floor (engine_floor) and curl;
#   over TCP:             zefra -json, engine_fetch, the raw-socket floor and curl.
# bench/engine/ratios.sh prints the ratios between them, instructions and CPU.
# Commands whose binary has not been built are left out.
#   bench/engine/run.sh [BUILD_DIR]     BUILD_DIR defaults to build; configure it with
#                                       -DZEFRA_BENCH=ON for engine_floor and engine_fetch.
# Results are printed and kept as BUILD_DIR/bench-engine-{unix,tcp}.md.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${RUNS:-200}

zefra=$build/zefra/contrib/zefra/zefra
on_shared=$build/zefra_on_shared
fetch=$build/bench/engine/engine_fetch
floor=$build/bench/engine/engine_floor

dir=$(mktemp -d "${TMPDIR:-/tmp}/zefra-bench.XXXXXX")
trap '"$root/tests/integration/engine.sh" stop "$dir" || true' EXIT
endpoints=$("$root/tests/integration/engine.sh" start "$dir")
unix=$(sed -n 1p <<<"$endpoints")
tcp=$(sed -n 2p <<<"$endpoints")
socket=${unix#unix://}
address=${tcp#tcp://}

unix_commands=()
tcp_commands=()
if [[ -x $zefra ]]; then
  unix_commands+=(-n zefra "$zefra -json user/web")
  tcp_commands+=(-n zefra "$zefra -json user/web")
fi
if [[ -x $on_shared ]]; then
  unix_commands+=(-n zefra_on_shared "$on_shared -json user/web")
fi
if [[ -x $fetch ]]; then
  unix_commands+=(-n engine_fetch "$fetch user/web")
  tcp_commands+=(-n engine_fetch "$fetch user/web")
fi
if [[ -x $floor ]]; then
  unix_commands+=(-n floor "$floor $socket /images/user/web/json")
  tcp_commands+=(-n floor "$floor $address /images/user/web/json")
fi
unix_commands+=(-n curl "curl -s --unix-socket $socket http://d/images/user/web/json")
tcp_commands+=(-n curl "curl -s --noproxy * http://$address/images/user/web/json")

# DOCKER_HOST goes through hyperfine's environment: an "env" wrapper would add an exec (about
# 10 ms here) to the commands that need it.
DOCKER_HOST=$unix hyperfine -N --warmup 10 --runs "$runs" \
  --export-markdown "$build/bench-engine-unix.md" \
  "${unix_commands[@]}"
DOCKER_HOST=$tcp hyperfine -N --warmup 10 --runs "$runs" \
  --export-markdown "$build/bench-engine-tcp.md" \
  "${tcp_commands[@]}"
