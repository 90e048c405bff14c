#!/usr/bin/env bash
# scripts/run-device on a folder of another profile and beside a running
# device: a Handheld PC folder boots as one with no profile named, and a
# second start while it runs names the running device's page address.
set -euo pipefail
cd "$(dirname "$0")/../.."
tmp="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Starts scripts/run-device with these arguments in the background, its
# output to $1; waits (60 s at most) for the page's address.
start() {
  local out="$1"; shift
  timeout 120 scripts/run-device "$@" >"$out" 2>&1 &
  pids+=($!)
  for _ in $(seq 600); do
    grep -q '^Screen: ' "$out" && return 0
    kill -0 "${pids[-1]}" 2>/dev/null || fail "run-device $* ended: $(cat "$out")"
    sleep 0.1
  done
  fail "run-device $* printed no address: $(cat "$out")"
}
stop() { kill "${pids[-1]}"; wait "${pids[-1]}" 2>/dev/null || true; }

state="$tmp/hpc"
start "$tmp/first" --state "$state" --profile hpc --port 0 --no-startup
grep -q "^Device: $state (hpc)$" "$tmp/first" || fail "a new hpc device: $(cat "$tmp/first")"
address="$(sed -n 's/^Screen: //p' "$tmp/first")"

# A second start while it runs: refused, with the running device's address.
set +e
timeout 120 scripts/run-device --state "$state" --port 0 --no-startup >"$tmp/second" 2>&1
status=$?
set -e
[[ $status == 1 ]] || fail "a second start answered $status: $(cat "$tmp/second")"
grep -q "a device is already running in $state" "$tmp/second" || fail "$(cat "$tmp/second")"
grep -qF "its page: $address" "$tmp/second" || fail "no address $address in: $(cat "$tmp/second")"
stop

# The folder boots as what it is, with no profile named.
start "$tmp/third" --state "$state" --port 0 --no-startup
grep -q "^Device: $state (hpc)$" "$tmp/third" || fail "the hpc folder again: $(cat "$tmp/third")"
stop
echo "run-device: 3 passed, 0 failed"
