#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# End-to-end: the zefra binary against a real engine (run under tests/integration/with_engine.sh,
# which provides ZEFRA_TEST_UNIX_ENDPOINT and ZEFRA_TEST_TCP_ENDPOINT). Each case checks the exact
# standard output, the standard error line and the exit status.
#   zefra_e2e_test.sh PATH/TO/zefra
set -uo pipefail
zefra=$1
failures=0
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT

# run ENDPOINT ARGS...: runs zefra with DOCKER_HOST=ENDPOINT ("-" for unset); sets $status.
run() {
  local host=$1
  shift
  if [ "$host" = - ]; then
    env -u DOCKER_HOST "$zefra" "$@" >"$out" 2>"$err"
  else
    DOCKER_HOST=$host "$zefra" "$@" >"$out" 2>"$err"
  fi
  status=$?
}

fail() {
  echo "FAIL: $case_name: $*"
  failures=$((failures + 1))
}

# expect_output STATUS EXPECTED-STDOUT
expect_output() {
  [ "$status" = "$1" ] || fail "exit status $status, wanted $1 (stderr: $(cat "$err"))"
  [ "$(cat "$out"; echo x)" = "$2x" ] || fail "standard output differs:"$'\n'"$(cat "$out")"
  [ ! -s "$err" ] || fail "unexpected standard error: $(cat "$err")"
}

# expect_fatal MESSAGE: status 1, empty standard output, one stamped log line with MESSAGE.
expect_fatal() {
  [ "$status" = 1 ] || fail "exit status $status, wanted 1"
  [ ! -s "$out" ] || fail "standard output is not empty: $(cat "$out")"
  local line
  line=$(cat "$err")
  [[ $line =~ ^[0-9]{4}/[0-9]{2}/[0-9]{2}\ [0-9]{2}:[0-9]{2}:[0-9]{2}\ (.*)$ ]] ||
    fail "not a log line: $line"
  # A trailing "*" in MESSAGE matches any rest of the line.
  if [[ $1 == *'*' ]]; then
    [[ ${BASH_REMATCH[1]} == "${1%'*'}"* ]] || fail "message '${BASH_REMATCH[1]}', wanted '$1'"
  else
    [ "${BASH_REMATCH[1]}" = "$1" ] || fail "message '${BASH_REMATCH[1]}', wanted '$1'"
  fi
  [ "$(wc -l <"$err")" = 1 ] || fail "more than one line on standard error"
}

web_json='{
  "version": "v1beta1",
  "id": "web-pod",
  "volumes": null,
  "containers": [
    {
      "name": "web",
      "image": "user/web",
      "ports": [
        {
          "name": "web-tcp-80",
          "containerPort": 80,
          "protocol": "TCP"
        }
      ],
      "imagePullPolicy": ""
    }
  ],
  "restartPolicy": {
    "always": {}
  }
}'
web_yaml='version: v1beta1
id: web-pod
volumes: []
containers:
- name: web
  image: user/web
  ports:
  - name: web-tcp-80
    containerPort: 80
    protocol: TCP
  imagePullPolicy: ""
restartPolicy:
  always: {}
'

for endpoint in "$ZEFRA_TEST_UNIX_ENDPOINT" "$ZEFRA_TEST_TCP_ENDPOINT"; do
  case_name="one image, JSON, $endpoint"
  run "$endpoint" -json user/web
  expect_output 0 "$web_json"

  case_name="one image, YAML, $endpoint"
  run "$endpoint" -yaml user/web
  expect_output 0 "$web_yaml"

  case_name="missing image, $endpoint"
  run "$endpoint" -json user/nothing-here
  expect_fatal 'failed to inspect image "user/nothing-here": no such image'
done

case_name="several images, a tagged one and one without ports"
run "$ZEFRA_TEST_UNIX_ENDPOINT" -id=stack -yaml user/dns user/plain user/redis:2.8
expect_output 0 'version: v1beta1
id: stack-pod
volumes: []
containers:
- name: dns
  image: user/dns
  ports:
  - name: dns-udp-53
    containerPort: 53
    protocol: UDP
  - name: dns-tcp-80
    containerPort: 80
    protocol: TCP
  imagePullPolicy: ""
- name: plain
  image: user/plain
  imagePullPolicy: ""
- name: redis:2.8
  image: user/redis:2.8
  ports:
  - name: redis:2.8-tcp-6379
    containerPort: 6379
    protocol: TCP
  imagePullPolicy: ""
restartPolicy:
  always: {}
'

case_name="a failing second reference writes nothing"
run "$ZEFRA_TEST_UNIX_ENDPOINT" -id=p -json user/web user/nothing-here
expect_fatal 'failed to inspect image "user/nothing-here": no such image'

# The engine sees the whole text as one image name (and rejects its format), not a query for
# user/web.
case_name="a reference cannot reach another endpoint"
run "$ZEFRA_TEST_UNIX_ENDPOINT" -json 'user/web/json?x=#'
expect_fatal 'failed to inspect image "user/web/json?x=#": API error (500): *'

case_name="DOCKER_HOST unset"
run - -json user/web
expect_fatal "DOCKER_HOST is not set"

case_name="usage before environment"
run - -json
expect_fatal "usage: zefra [-json|-yaml] -id=ID username/image1 ... username/imageN"

case_name="invalid endpoint"
run "ftp://127.0.0.1:21" -json user/web
expect_fatal 'failed to connect to "ftp://127.0.0.1:21": invalid endpoint'

case_name="help"
run "$ZEFRA_TEST_UNIX_ENDPOINT" -h
[ "$status" = 2 ] || fail "exit status $status, wanted 2"
[ ! -s "$out" ] || fail "standard output is not empty"
[ "$(head -n 1 "$err")" = "Usage of $zefra:" ] || fail "listing header: $(head -n 1 "$err")"

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all end-to-end cases passed"
