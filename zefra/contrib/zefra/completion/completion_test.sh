#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The bash completion of zefra, sourced in a bash of its own with a PATH that holds only a
# stand-in for the docker or podman command line tool (a script printing fixed image names, or
# one that misbehaves), or neither: what COMPREPLY holds for a command line with the cursor at
# its end; and, in an interactive bash under tmux, what lands on the line and reaches zefra when
# a name is completed and the line entered.
#   completion_test.sh COMPLETION_SCRIPT PATH/TO/zefra
set -uo pipefail
script=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
zefra=$2
failures=0
tmp=$(mktemp -d)
# Processes the misbehaving listers leave behind, by the pids they wrote down.
cleanup() {
  local pidfile
  for pidfile in "$tmp"/*.pid; do
    [ -f "$pidfile" ] && kill -KILL "$(cat "$pidfile")" 2>/dev/null
  done
  [ -S "$tmp/tmux.sock" ] && tmux -S "$tmp/tmux.sock" kill-server 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

# Folders to serve as the whole PATH. Each holds timeout and cat, which the completion runs the
# listers with.
for bin in docker podman both failing none hostile stubborn forking escaping endless ten; do
  mkdir -p "$tmp/$bin"
  ln -s "$(type -P timeout)" "$tmp/$bin/timeout"
  ln -s "$(type -P cat)" "$tmp/$bin/cat"
done
# fake_tool FOLDER NAME NAMES...: a NAME command that lists NAMES for exactly the image listing the
# completion asks for, and fails on any other arguments.
fake_tool() {
  local folder=$1 name=$2
  shift 2
  printf '%s\n' "$@" >"$tmp/$folder/$name.list"
  printf '%s\n' '#!/bin/sh' \
    '[ "$*" = "images --format {{.Repository}}:{{.Tag}}" ] || { echo "unexpected: $*" >&2; exit 1; }' \
    "while IFS= read -r name; do printf '%s\\n' \"\$name\"; done <'$tmp/$folder/$name.list'" \
    >"$tmp/$folder/$name"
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
# Names the shell would read: a command substitution, quotes, a history expansion, a space and
# the rest of the shell's own characters.
hostile_images=("a\$(touch $tmp/pwned)b:latest" "b\`touch $tmp/pwned\`:1" "it's:1" 'x!y:1' 'q"d:1'
  'sp ace:1' 'c;d&e|f<g>h*?[]{}~#\:1' 'user/web:latest')
fake_tool hostile docker "${hostile_images[@]}"

# Listers that misbehave; each writes down the pids of what it starts, so the test can tell
# whether they were killed (and kill what is left at the end).
sleep_cmd=$(type -P sleep)
seq_cmd=$(type -P seq)
misbehaving() {
  local folder=$1 body=$2
  printf '%s\n' '#!/bin/bash' "tmp='$tmp' sleep=$sleep_cmd seq=$seq_cmd" "$body" >"$tmp/$folder/docker"
  chmod +x "$tmp/$folder/docker"
}
# One name, then it waits for ever and ignores SIGTERM.
misbehaving stubborn 'trap "" TERM; echo $$ >"$tmp/stubborn.pid"; echo user/web:latest
  while :; do "$sleep" 1; done'
# One name, then it exits and leaves a child that holds its output open.
misbehaving forking 'echo user/web:latest; "$sleep" 600 & echo $! >"$tmp/forking.pid"; exit 0'
# The same with a child in a session of its own, out of reach of the lister's process group.
misbehaving escaping 'echo user/web:latest; setsid "$sleep" 600 & echo $! >"$tmp/escaping.pid"; exit 0'
# A million names; the file "listed" tells that all of them were taken.
misbehaving endless '"$seq" -f "user/image%.0f:latest" 1000000 && echo >"$tmp/listed"'
misbehaving ten '"$seq" -f "user/image%.0f:latest" 10'

mkdir -p "$tmp/dirs/alpha" "$tmp/dirs/another"
touch "$tmp/dirs/afile"

# complete_line FOLDER LINE [SETTING]: COMPREPLY for LINE with PATH=FOLDER, one a line, sorted;
# SETTING is run after the completion is sourced. Listers that behave are given half a minute,
# not 3 seconds, so that a loaded machine changes nothing; SETTING ":" keeps the 3 seconds, and
# such a completion that has not returned after 20 seconds (after two minutes for the others)
# is stopped and fails the case.
generous=_zefra_listing_time=30000000
complete_line() {
  local guard=120
  [ "${3:-}" = : ] && guard=20
  # shellcheck disable=SC2016 # expanded by the inner bash
  PATH=$tmp/$1 timeout -k 5 "$guard" "$BASH" --norc --noprofile -c '
    source "$1" || exit 1
    eval "$3"
    COMP_LINE=$2
    COMP_POINT=${#2}
    _zefra || exit 1
    if [ "${#COMPREPLY[@]}" -gt 0 ]; then printf "%s\n" "${COMPREPLY[@]}"; fi' \
    _ "$script" "$2" "${3:-$generous}" 2>"$tmp/stderr" | LC_ALL=C sort
  local status=${PIPESTATUS[0]}
  [ "$status" -eq 0 ] || echo "(the completion ended with status $status)" >>"$tmp/stderr"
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

# expect_with SETTING FOLDER LINE EXPECTED...: expect, with SETTING run before the completion.
expect_with() {
  local setting=$1 folder=$2 line=$3 got wanted
  shift 3
  got=$(complete_line "$folder" "$line" "$setting")
  wanted=$(lines "$@")
  if [ "$got" != "$wanted" ] || [ -s "$tmp/stderr" ]; then
    echo "FAIL: [$folder, $setting] '$line': got"$'\n'"$got"$'\n'"wanted"$'\n'"$wanted"
    cat "$tmp/stderr"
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
# podman lists its own images as localhost/NAME and takes NAME for them too: both are offered.
expect podman 'zefra -yaml ' "${podman_images[@]}" user/web:latest
expect podman 'zefra -yaml user/' user/web:latest
expect podman 'zefra -yaml localhost/' localhost/user/web:latest
expect podman 'zefra -yaml reg' registry.example/library/redis:7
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
# With two dashes the same: the option's name is what follows them.
expect docker 'zefra --stderrthreshold ' INFO WARNING ERROR FATAL
expect docker 'zefra --stderrthreshold=W' WARNING
expect docker 'zefra --id '
expect docker 'zefra --v '
expect docker 'zefra --v 2 ' "${docker_named[@]}"
expect docker "zefra --log_dir $tmp/dirs/al" "$tmp/dirs/alpha"
expect docker "zefra -log_dir=$tmp/dirs/a" "$tmp/dirs/alpha" "$tmp/dirs/another"
expect docker "zefra -log_dir $tmp/dirs/al" "$tmp/dirs/alpha"

# Names the shell would read come as words that read back as the names: in single quotes, or
# for the quote the line leaves open. What follows a ":" or other word-break character outside
# quotes is all bash replaces.
expect hostile 'zefra a' "'a\$(touch $tmp/pwned)b:latest'"
expect hostile "zefra 'a" "'a\$(touch $tmp/pwned)b:latest'"
expect hostile 'zefra "a' "\"a\\\$(touch $tmp/pwned)b:latest\""
expect hostile 'zefra b' "'b\`touch $tmp/pwned\`:1'"
expect hostile 'zefra "b' "\"b\\\`touch $tmp/pwned\\\`:1\""
expect hostile 'zefra i' "'it'\\''s:1'"
expect hostile 'zefra "i' '"it'"'"'s:1"'
expect hostile "zefra it\\'s:" 1
expect hostile 'zefra x' "'x!y:1'"
expect hostile 'zefra "x' '"x!""y:1"'
expect hostile 'zefra "q' '"q\"d:1"'
expect hostile 'zefra sp\ a' "'sp ace:1'"
expect hostile 'zefra c' "'c;d&e|f<g>h*?[]{}~#\\:1'"
expect hostile 'zefra "user/w' '"user/web:latest"'
# A quote opened after a word break: what stands before the quote is kept, the break or not.
expect docker "zefra -json localhost:5000/team/'w" "'web:1.2'"
expect hostile 'zefra user/w' user/web:latest

# However the lister behaves, the completion returns (within about 3 seconds) with what it was
# given, and the lister is killed, and so is a child it left behind holding its output.
expect_with : stubborn 'zefra ' user/web:latest
expect_with : forking 'zefra ' user/web:latest
expect_with : escaping 'zefra ' user/web:latest
# ended PIDFILE: the process of PIDFILE is gone (or a zombie) within half a minute.
ended() {
  local pid state i
  pid=$(cat "$tmp/$1") || return 1
  for ((i = 0; i < 300; i++)); do
    state=$(sed -n 's/^[0-9]* (.*) \([A-Z]\).*/\1/p' "/proc/$pid/stat" 2>/dev/null) || true
    [ -z "$state" ] || [ "$state" = Z ] && return 0
    "$sleep_cmd" 0.1
  done
  return 1
}
for pidfile in stubborn.pid forking.pid; do
  if ! ended "$pidfile"; then
    echo "FAIL: the process of $pidfile was left running"
    failures=$((failures + 1))
  fi
done
# A long listing is read as far as the first names: the lister never gets to its end.
got=$(complete_line endless 'zefra ' : | wc -l)
if [ "$got" -gt 5000 ] || [ -e "$tmp/listed" ] || [ -s "$tmp/stderr" ]; then
  echo "FAIL: a million names: $got offered, $(test -e "$tmp/listed" && echo "all listed")"
  cat "$tmp/stderr"
  failures=$((failures + 1))
fi
# The number of names read is bounded: with a bound of 3, the first three of ten.
expect_with "_zefra_most_names=3 $generous" ten 'zefra ' user/image1:latest user/image2:latest user/image3:latest
expect_with "_zefra_most_names=3 $generous" ten 'zefra user/image1' user/image1:latest

# In an interactive bash under tmux: what reaches zefra (a function that writes down its
# arguments) when a word is completed with one Tab and the line entered at once; keys typed
# ahead wait in the terminal until the completion has returned.
case_number=0
interactive() {
  local folder=$1 text=$2 got wanted i
  shift 2
  case_number=$((case_number + 1))
  local session=case$case_number done=$tmp/done.$case_number
  local setting=$generous
  [ "$folder" = forking ] && setting=:
  printf '%s\n' 'PS1="ready\$ "' 'unset HISTFILE' "cd '$tmp/$folder'" "source '$script'" "$setting" \
    "zefra() { printf '%s\\n' \"\$@\" >'$tmp/args.$case_number'; : >'$done'; }" >"$tmp/rc"
  tmux -S "$tmp/tmux.sock" new-session -d -s "$session" -x 200 -y 20 \
    env -i PATH="$tmp/$folder" HOME="$tmp" TERM=xterm "$BASH" --noprofile --rcfile "$tmp/rc" -i
  for ((i = 0; i < 300; i++)); do
    tmux -S "$tmp/tmux.sock" capture-pane -p -t "$session" | grep -q 'ready\$' && break
    "$sleep_cmd" 0.1
  done
  tmux -S "$tmp/tmux.sock" send-keys -t "$session" -l "$text"
  tmux -S "$tmp/tmux.sock" send-keys -t "$session" Tab Enter
  for ((i = 0; i < 300; i++)); do
    [ -e "$done" ] && break
    "$sleep_cmd" 0.1
  done
  got=$(cat "$tmp/args.$case_number" 2>/dev/null)
  wanted=$(printf '%s\n' "$@")
  if [ ! -e "$done" ] || [ "$got" != "$wanted" ]; then
    echo "FAIL: [$folder] typed '$text', Tab, Enter: zefra got"$'\n'"$got"$'\n'"wanted"$'\n'"$wanted"
    echo "the screen:"
    tmux -S "$tmp/tmux.sock" capture-pane -p -t "$session" | grep -v '^$'
    failures=$((failures + 1))
  fi
  tmux -S "$tmp/tmux.sock" kill-session -t "$session"
}
if type -P tmux >/dev/null; then
  # One session for the whole run, so the server does not exit between the cases' sessions.
  tmux -S "$tmp/tmux.sock" new-session -d -s anchor "$sleep_cmd" 3600
  interactive hostile 'zefra a' "a\$(touch $tmp/pwned)b:latest"
  interactive hostile "zefra 'a" "a\$(touch $tmp/pwned)b:latest"
  interactive hostile 'zefra "a' "a\$(touch $tmp/pwned)b:latest"
  interactive hostile 'zefra "b' "b\`touch $tmp/pwned\`:1"
  interactive hostile 'zefra -json i' -json "it's:1"
  interactive hostile "zefra 'i" "it's:1"
  interactive hostile 'zefra "i' "it's:1"
  interactive hostile 'zefra it\'"'"'s:' "it's:1"
  interactive hostile 'zefra x' 'x!y:1'
  interactive hostile 'zefra "x' 'x!y:1'
  interactive hostile 'zefra "q' 'q"d:1'
  interactive hostile 'zefra sp\ ' 'sp ace:1'
  interactive hostile 'zefra c' 'c;d&e|f<g>h*?[]{}~#\:1'
  interactive hostile 'zefra "user/w' user/web:latest
  interactive podman 'zefra -yaml user/w' -yaml user/web:latest
  interactive docker "zefra -json localhost:5000/team/'w" -json localhost:5000/team/web:1.2
  # The prompt comes back from a lister that leaves a child holding its output.
  interactive forking 'zefra -json u' -json user/web:latest
  if [ -e "$tmp/pwned" ]; then
    echo "FAIL: a completed name ran a command"
    failures=$((failures + 1))
  fi
elif [ "${CI:-}" = true ]; then
  echo "FAIL: no tmux for the interactive cases (scripts/install-deps.sh test installs it)"
  failures=$((failures + 1))
else
  echo "SKIPPED: the interactive cases: no tmux (scripts/install-deps.sh test installs it)"
fi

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
