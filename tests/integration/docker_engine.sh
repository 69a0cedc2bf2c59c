#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# A throw-away Docker Engine (Debian's docker.io) with the test images, for the integration tests.
#
#   docker_engine.sh start DIR          creates DIR, starts a dockerd whose storage, state, pid
#                                       file and sockets all live under DIR, serving on a Unix
#                                       socket and a free loopback TCP port, and makes the test
#                                       images; prints the two endpoints, one per line:
#                                       unix://DIR/docker.sock  and  tcp://127.0.0.1:PORT
#   docker_engine.sh client DIR ARG...  runs the docker client against that daemon
#   docker_engine.sh stop DIR           stops the daemon and its own containerd, removes DIR
#
# The daemon runs with --debug, so DIR/dockerd.log names every request that reached it.
# Nothing here touches the host's own daemon, /var/lib/docker or /var/run/docker.sock.
#
# Images (no registry is used):
#   built FROM scratch + COPY + EXPOSE:
#     user/plain     no EXPOSE
#     user/web       EXPOSE 80; also tagged localhost:5000/team/web:1.2
#     user/nine      nine tcp/udp/sctp ports given out of order
#     user/range     EXPOSE 8000-8003 (the engine expands the range)
#     user/ports     EXPOSE 8000-8002/tcp 53/udp 80, as podman's user/ports (see engine.sh)
#     user/upper     EXPOSE 53/UDP (the engine lower-cases the protocol)
#   loaded from a hand-made `docker save` archive, records the builder never writes:
#     user/noconfig  "config": null
#     user/oddkeys   exposed-port keys "8080" (no protocol) and "9090/udp/extra"
#     user/big       400 ports (port 1000+i, protocol tcp, udp, sctp by i mod 3, for i in
#                    0..399) and a 200 KB label, a record that arrives chunked
#   a container: xx, created from user/web with --expose 4444/udp
set -euo pipefail

usage() {
  echo "usage: $0 start|stop DIR | client DIR ARG..." >&2
  exit 2
}
[[ $# -ge 2 ]] || usage
action=$1
dir=$2
shift 2
marker=.zefra-docker-engine
# Another docker client may come first on PATH; this one belongs to the daemon below.
docker_cli=/usr/bin/docker
# shellcheck source=engine_common.sh
source "$(dirname "$0")/engine_common.sh"

client() {
  DOCKER_CONFIG="$dir/cli" DOCKER_BUILDKIT=0 "$docker_cli" -H "unix://$dir/docker.sock" "$@"
}

stop_daemon() {
  stop_pidfile "$dir/docker.pid"
  stop_pidfile "$dir/containerd.pid"
  # The daemon binds its data root onto itself; a daemon that was killed leaves that behind.
  awk -v d="$dir/" 'index($2, d) == 1 { print $2 }' /proc/self/mounts | sort -r |
    xargs -r -n1 umount -l 2>/dev/null || true
}

# Writes a `docker save` archive of the records the builder never writes to $1.
write_archive() {
  local out=$1 work=$dir/archive layer_id big_ports big_label
  mkdir -p "$work/rootfs" "$work/layer"
  echo "zefra test image" >"$work/rootfs/README"
  # Fixed times and owners: the same bytes, so the same image ids, on every run.
  tar -C "$work/rootfs" --sort=name --mtime=@0 --owner=0 --group=0 --numeric-owner \
    -cf "$work/layer/layer.tar" .
  layer_id=$(sha256sum "$work/layer/layer.tar" | cut -d' ' -f1)

  big_ports=""
  local protocols=(tcp udp sctp) i
  for i in $(seq 0 399); do
    big_ports+="${big_ports:+,}\"$((1000 + i))/${protocols[i % 3]}\":{}"
  done
  big_label=$(head -c 204800 /dev/zero | tr '\0' 'z')

  local entries="" name config id
  # name, then the value of "config"
  while IFS='|' read -r name config; do
    printf '{"architecture":"amd64","os":"linux","config":%s,%s}' "$config" \
      "\"rootfs\":{\"type\":\"layers\",\"diff_ids\":[\"sha256:$layer_id\"]}" >"$work/config.json"
    id=$(sha256sum "$work/config.json" | cut -d' ' -f1)
    mv "$work/config.json" "$work/$id.json"
    entries+="${entries:+,}{\"Config\":\"$id.json\",\"RepoTags\":[\"$name:latest\"],"
    entries+="\"Layers\":[\"layer/layer.tar\"]}"
  done <<EOF
user/noconfig|null
user/oddkeys|{"ExposedPorts":{"8080":{},"9090/udp/extra":{}}}
user/big|{"ExposedPorts":{$big_ports},"Labels":{"big":"$big_label"}}
EOF
  printf '[%s]' "$entries" >"$work/manifest.json"
  tar -C "$work" -cf "$out" manifest.json layer $(cd "$work" && ls ./*.json | grep -v manifest)
}

# Builds one image tagged $1 FROM scratch with the Dockerfile lines $2...
build_image() {
  local tag=$1 context
  shift
  context=$dir/context/${tag//\//_}
  mkdir -p "$context"
  echo "zefra test image" >"$context/README"
  printf '%s\n' "FROM scratch" "COPY README /" "$@" >"$context/Dockerfile"
  client build -q -t "$tag" "$context" >/dev/null
}

make_images() {
  build_image user/plain
  build_image user/web "EXPOSE 80"
  build_image user/nine \
    "EXPOSE 9000/udp 53/sctp 8080 443/tcp 53/udp 80/sctp 7/tcp 123/udp 10000/sctp"
  build_image user/range "EXPOSE 8000-8003"
  build_image user/ports "EXPOSE 8000-8002/tcp 53/udp 80"
  build_image user/upper "EXPOSE 53/UDP"
  client tag user/web localhost:5000/team/web:1.2
  write_archive "$dir/archive.tar"
  client load -q -i "$dir/archive.tar" >/dev/null
  client create --name xx --expose 4444/udp user/web /nothing >/dev/null
}

start() {
  if [[ -e $dir ]] && [[ -n $(ls -A "$dir") ]]; then
    echo "$0: $dir exists and is not empty" >&2
    exit 1
  fi
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  # Others may pass through, as on a host: the socket's own mode decides who may use the daemon.
  chmod 0711 "$dir"
  touch "$dir/$marker"
  # Our own configuration file, so the host's daemon.json does not apply, and the daemon's key is
  # kept here rather than in /etc/docker.
  echo '{"deprecated-key-path": "'"$dir"'/key.json"}' >"$dir/daemon.json"
  mkdir -p "$dir/cli"

  # Our own containerd: left to itself, dockerd would use the host's when that one is running.
  cat >"$dir/containerd.toml" <<EOT
version = 2
root = "$dir/containerd"
state = "$dir/x/cd"
disabled_plugins = ["io.containerd.grpc.v1.cri"]
[grpc]
  address = "$dir/x/cd.sock"
[plugins."io.containerd.internal.v1.opt"]
  path = "$dir/containerd/opt"
EOT
  mkdir -p "$dir/x"
  containerd --config "$dir/containerd.toml" </dev/null >"$dir/containerd.log" 2>&1 &
  echo $! >"$dir/containerd.pid"
  for _ in $(seq 1 100); do
    [[ -S $dir/x/cd.sock ]] && break
    sleep 0.1
  done
  if [[ ! -S $dir/x/cd.sock ]]; then
    echo "$0: containerd did not start:" >&2
    tail -n 20 "$dir/containerd.log" >&2
    exit 1
  fi

  # A random port; another process may hold it, so try a few.
  local port started=""
  for _ in 1 2 3 4; do
    port=$((20000 + RANDOM % 40000))
    dockerd --config-file "$dir/daemon.json" --containerd "$dir/x/cd.sock" \
      --data-root "$dir/data" --exec-root "$dir/x" \
      --pidfile "$dir/docker.pid" -H "unix://$dir/docker.sock" -H "tcp://127.0.0.1:$port" \
      --debug --storage-driver vfs --iptables=false --ip-masq=false --ip6tables=false \
      --bridge=none </dev/null >"$dir/dockerd.log" 2>&1 &
    local pid=$!
    for _ in $(seq 1 300); do
      kill -0 "$pid" 2>/dev/null || break
      if ping_engine --unix-socket "$dir/docker.sock" http://d/_ping &&
        ping_engine "http://127.0.0.1:$port/_ping"; then
        started=yes
        break
      fi
      sleep 0.1
    done
    [[ -n $started ]] && break
    echo "$pid" >"$dir/docker.pid"
    stop_pidfile "$dir/docker.pid"
    grep -q 'address already in use' "$dir/dockerd.log" || break
  done
  if [[ -z $started ]]; then
    echo "$0: dockerd did not start:" >&2
    tail -n 20 "$dir/dockerd.log" >&2
    exit 1
  fi
  make_images >"$dir/images.log" 2>&1 || {
    cat "$dir/images.log" >&2
    exit 1
  }
  echo "unix://$dir/docker.sock"
  echo "tcp://127.0.0.1:$port"
}

stop() {
  [[ -d $dir ]] || return 0
  if [[ ! -f $dir/$marker ]]; then
    echo "$0: $dir was not made by '$0 start'; leaving it alone" >&2
    exit 1
  fi
  dir=$(cd "$dir" && pwd)
  stop_daemon
  rm -rf "$dir"
}

case $action in
  start) start ;;
  stop) stop ;;
  client) client "$@" ;;
  *) usage ;;
esac
