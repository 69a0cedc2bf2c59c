# SPDX-License-Identifier: Apache-2.0
# Helpers shared by the throw-away engine scripts (engine.sh, docker_engine.sh); sourced, with
# $dir holding the engine's folder.

# Answers once the service behind the given curl address options replies to a ping.
ping_engine() {
  curl --silent --fail --noproxy '*' --max-time 2 "$@" >/dev/null
}

# Stops the process whose pid the file $1 holds, and removes the file; only a process of ours,
# one whose command line names $dir, is signalled. TERM first, KILL after 15 seconds.
stop_pidfile() {
  local pidfile=$1 pid
  [[ -f $pidfile ]] || return 0
  pid=$(cat "$pidfile")
  if [[ $pid =~ ^[0-9]+$ ]] && grep -qa -- "$dir" "/proc/$pid/cmdline" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 150); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
  fi
  rm -f "$pidfile"
}
