#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# A throw-away podman engine with a few small test images, for the integration tests, the
# benchmarks and demos.
#
#   engine.sh start DIR   creates DIR, imports the test images into it and serves the engine on a
#                         Unix socket and on a free loopback TCP port; prints the two endpoints,
#                         one per line:  unix://DIR/engine.sock  and  tcp://127.0.0.1:PORT
#   engine.sh stop DIR    stops both services and removes DIR
#
# Images: user/web (80/tcp), user/dns (80/tcp, 53/udp), user/plain (no ports),
# user/redis:2.8 (6379/tcp); and the images the Docker Engine tests make the same way
# (docker_engine.sh) where podman can: user/upper (EXPOSE 53/UDP) and localhost:5000/team/web:1.2
# (user/web's ports), and user/ports, built from a Containerfile with EXPOSE 8000-8002/tcp 53/udp
# 80 (podman keeps the range as one key "8000-8002/tcp", where Docker records one key per port).
# (podman's import --change takes neither sctp nor a port range.)
# Everything lives under DIR; nothing touches the host's own storage.
set -euo pipefail

usage() {
  echo "usage: $0 start|stop DIR" >&2
  exit 2
}
[[ $# -eq 2 ]] || usage
action=$1
dir=$2
marker=.zefra-engine
# shellcheck source=engine_common.sh
source "$(dirname "$0")/engine_common.sh"

# Runs podman on this directory's storage. exec: a service started in the background with it is
# the podman process itself, so its pid is the one to stop.
podman_here() {
  CONTAINERS_CONF="$dir/containers.conf" \
    CONTAINERS_REGISTRIES_CONF="$dir/registries.conf" \
    exec podman --root "$dir/root" --runroot "$dir/runroot" --storage-driver=vfs \
    --cgroup-manager=cgroupfs --events-backend=file --tmpdir "$dir/tmp" "$@"
}

# Waits for the service with pid $1 to answer; fails if it exits first or takes too long.
wait_ready() {
  local pid=$1
  shift
  for _ in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || return 1
    ping_engine "$@" && return 0
    sleep 0.1
  done
  return 1
}

stop_service() {
  stop_pidfile "$dir/$1.pid"
}

start() {
  if [[ -e $dir ]] && [[ -n $(ls -A "$dir") ]]; then
    echo "$0: $dir exists and is not empty" >&2
    exit 1
  fi
  mkdir -p "$dir/tmp" "$dir/rootfs"
  dir=$(cd "$dir" && pwd)
  touch "$dir/$marker"
  printf '[engine]\ncgroup_manager = "cgroupfs"\nevents_logger = "file"\n' >"$dir/containers.conf"
  # No registry is searched: every reference is looked up in local storage only.
  printf 'unqualified-search-registries = []\n' >"$dir/registries.conf"

  echo "zefra test image" >"$dir/rootfs/README"
  tar -C "$dir/rootfs" -cf "$dir/rootfs.tar" .
  mkdir -p "$dir/ports"
  cp "$dir/rootfs/README" "$dir/ports/README"
  printf '%s\n' "FROM scratch" "COPY README /" "EXPOSE 8000-8002/tcp 53/udp 80" \
    >"$dir/ports/Containerfile"
  # Chained with &&: a failed import must stop the start (inside `{ } ||`, set -e does not).
  {
    (podman_here import --change 'EXPOSE 80/tcp' "$dir/rootfs.tar" user/web) &&
      (podman_here import --change 'EXPOSE 80/tcp' --change 'EXPOSE 53/udp' "$dir/rootfs.tar" user/dns) &&
      (podman_here import "$dir/rootfs.tar" user/plain) &&
      (podman_here import --change 'EXPOSE 6379/tcp' "$dir/rootfs.tar" user/redis:2.8) &&
      (podman_here import --change 'EXPOSE 53/UDP' "$dir/rootfs.tar" user/upper) &&
      (podman_here tag user/web localhost:5000/team/web:1.2) &&
      (podman_here build -q -t user/ports "$dir/ports")
  } >"$dir/import.log" 2>&1 || {
    cat "$dir/import.log" >&2
    exit 1
  }

  local socket=$dir/engine.sock
  podman_here system service --time=0 "unix://$socket" </dev/null >"$dir/unix.log" 2>&1 &
  echo $! >"$dir/unix.pid"
  if ! wait_ready "$(cat "$dir/unix.pid")" --unix-socket "$socket" http://d/_ping; then
    echo "$0: the engine on $socket did not start:" >&2
    cat "$dir/unix.log" >&2
    exit 1
  fi

  # A random port; another process may hold it, so try a few.
  local port
  for _ in 1 2 3 4 5 6 7 8; do
    port=$((20000 + RANDOM % 40000))
    podman_here system service --time=0 "tcp://127.0.0.1:$port" </dev/null >"$dir/tcp.log" 2>&1 &
    echo $! >"$dir/tcp.pid"
    if wait_ready "$(cat "$dir/tcp.pid")" "http://127.0.0.1:$port/_ping"; then
      echo "unix://$socket"
      echo "tcp://127.0.0.1:$port"
      return 0
    fi
    stop_service tcp
  done
  echo "$0: the engine on TCP did not start:" >&2
  cat "$dir/tcp.log" >&2
  exit 1
}

stop() {
  [[ -d $dir ]] || return 0
  if [[ ! -f $dir/$marker ]]; then
    echo "$0: $dir was not made by '$0 start'; leaving it alone" >&2
    exit 1
  fi
  dir=$(cd "$dir" && pwd)
  stop_service unix
  stop_service tcp
  rm -rf "$dir"
}

case $action in
  start) start ;;
  stop) stop ;;
  *) usage ;;
esac
