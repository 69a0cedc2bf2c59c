#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The bash completion of zefra, sourced in a bash of its own with a PATH that holds only a
# stand-in for the docker or podman command line tool (a script printing fixed image names), or
# neither: what COMPREPLY holds for a command line with the cursor at its end.
#   completion_test.sh COMPLETION_SCRIPT PATH/TO/zefra
set -uo pipefail
script=$1
zefra=$2
failures=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Folders to serve as the whole PATH. Each may hold timeout, which the completion uses when there.
for bin in docker podman both failing none; do
  mkdir -p "$tmp/$bin"
  ln -s "$(type -P timeout)" "$tmp/$bin/timeout"
done
# fake_tool FOLDER NAME NAMES...: a NAME command that lists NAMES for exactly the image listing the
# completion asks for, and fails on any other arguments.
fake_tool() {
  local folder=$1 name=$2
  shift 2
  {
    echo '#!/bin/sh'
    echo '[ "$*" = "images --format {{.Repository}}:{{.Tag}}" ] || { echo "unexpected: $*" >&2; exit 1; }'
    printf "printf '%%s\\\\n'"
    printf " '%s'" "$@"
    echo
  } >"$tmp/$folder/$name"
  chmod +x "$tmp/$folder/$name"
}
docker_images=(user/web:latest user/redis:7 redis:7 '<none>:<none>' localhost:5000/team/web:1.2)
podman_images=(localhost/user/web:latest registry.example/library/redis:7)
fake_tool docker docker "${docker_images[@]}"
fake_tool podman podman "${podman_images[@]}"
fake_tool both docker "${docker_images[@]}"
fake_tool both podman "${podman_images[@]}"
# A docker whose engine is not there: an error on standard error, status 1.
printf '%s\n' '#!/bin/sh' 'echo "Cannot connect to the Docker daemon" >&2' 'exit 1' >"$tmp/failing/docker"
chmod +x "$tmp/failing/docker"

mkdir -p "$tmp/dirs/alpha" "$tmp/dirs/another"
touch "$tmp/dirs/afile"

# complete_line FOLDER LINE: COMPREPLY for LINE with PATH=FOLDER, one a line, sorted.
complete_line() {
  # shellcheck disable=SC2016 # expanded by the inner bash
  PATH=$tmp/$1 "$BASH" --norc --noprofile -c '
    source "$1" || exit 1
    COMP_LINE=$2
    COMP_POINT=${#2}
    _zefra || exit 1
    if [ "${#COMPREPLY[@]}" -gt 0 ]; then printf "%s\n" "${COMPREPLY[@]}"; fi' \
    _ "$script" "$2" 2>"$tmp/stderr" | LC_ALL=C sort
}

lines() { [ "$#" -eq 0 ] || printf '%s\n' "$@" | LC_ALL=C sort; }

# expect FOLDER LINE EXPECTED...: COMPREPLY holds exactly EXPECTED, and nothing reached stderr.
expect() {
  local folder=$1 line=$2 got wanted
  shift 2
  got=$(complete_line "$folder" "$line")
  wanted=$(lines "$@")
  if [ "$got" != "$wanted" ]; then
    echo "FAIL: [$folder] '$line': got"$'\n'"$got"$'\n'"wanted"$'\n'"$wanted"
    failures=$((failures + 1))
  fi
  if [ -s "$tmp/stderr" ]; then
    echo "FAIL: [$folder] '$line': standard error: $(cat "$tmp/stderr")"
    failures=$((failures + 1))
  fi
}

all_options=(-alsologtostderr -h -help -id= -json -log_backtrace_at= -log_dir= -log_flush_frequency=
  -logtostderr -stderrthreshold= -v= -vmodule= -yaml)
docker_named=(user/web:latest user/redis:7 redis:7 localhost:5000/team/web:1.2)

# Image names: every listed one for an empty word, and those with the word's beginning. Bash
# replaces only what follows the word's last ":" (or "=", "@", ...), so that part is offered.
expect docker 'zefra ' "${docker_named[@]}"
expect docker 'zefra -json ' "${docker_named[@]}"
expect docker 'zefra -json user/r' user/redis:7
expect docker 'zefra -json user/' user/web:latest user/redis:7
expect docker 'zefra -json redis:' 7
expect docker 'zefra -json localhost:5000/team/w' 5000/team/web:1.2
expect docker 'zefra -json nothing/'
expect podman 'zefra -yaml ' "${podman_images[@]}"
expect both 'zefra -yaml ' "${docker_named[@]}"
expect failing 'zefra -yaml '
expect none 'zefra -yaml '
expect none 'zefra -yaml user/'
# After the options have ended (at an image, a lone "-" or "--"), a word with a dash is an image.
expect docker 'zefra -json -- ' "${docker_named[@]}"
expect docker 'zefra -json user/web -'
expect docker 'zefra -json - -j'
expect docker 'zefra -json -- -j'

# Options, with one dash or two; those that take a value come with their "=".
expect docker 'zefra -' "${all_options[@]}"
expect none 'zefra -' "${all_options[@]}"
expect docker 'zefra -j' -json
expect docker 'zefra --j' --json
expect docker 'zefra -json -y' -yaml
expect docker 'zefra -i' -id=
expect docker 'zefra -log' -log_backtrace_at= -log_dir= -log_flush_frequency= -logtostderr
expect docker 'zefra -x'

# Values: none to offer for a pod name, whether after "=" or as the next word; then images again.
expect docker 'zefra -id='
expect docker 'zefra -id=sh'
expect docker 'zefra -json -id '
expect docker 'zefra -json -id shop ' "${docker_named[@]}"
expect docker 'zefra -json -id=shop user/w' user/web:latest
expect docker 'zefra -json=f' false
expect docker 'zefra --yaml=' true false
expect docker 'zefra -stderrthreshold=E' ERROR
expect docker 'zefra -stderrthreshold ' INFO WARNING ERROR FATAL
expect docker "zefra -log_dir=$tmp/dirs/a" "$tmp/dirs/alpha" "$tmp/dirs/another"
expect docker "zefra -log_dir $tmp/dirs/al" "$tmp/dirs/alpha"

# The options offered are the command's own: those of its listing, a value after "=" for each
# whose default is not a boolean, and the help request.
listed=$("$zefra" -h 2>&1 | sed -n 's/^  -\([^=]*\)=\(.*\): .*/\1 \2/p' |
  while read -r name default; do
    case $default in true | false) echo "-$name" ;; *) echo "-$name=" ;; esac
  done | LC_ALL=C sort)
offered=$(complete_line none 'zefra -' | grep -vx -e -h -e -help)
if [ -z "$listed" ] || [ "$listed" != "$offered" ]; then
  echo "FAIL: the options offered differ from zefra -h's listing:"$'\n'"$listed"$'\n'"offered"$'\n'"$offered"
  failures=$((failures + 1))
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all completion cases passed"
