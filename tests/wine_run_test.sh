#!/usr/bin/env bash
# scripts/wine-run.sh leaves nothing in TMPDIR, however the run ends: a program that succeeds, one
# that fails, one that crashes, and a run stopped by a signal while its program runs. Each run gets a
# TMPDIR of its own, which must be empty once the script has returned.
#   wine_run_test.sh WINE_RUN PROBE_EXE
set -u
wine_run=$1
probe=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/velrak-wine-run-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The TMPDIR of one run is empty once the script has returned.
left_nothing() {
  local what=$1 dir=$2 left
  left=$(cd "$dir" && find . -mindepth 1 | sort)
  if [ -n "$left" ]; then fail "$what left in TMPDIR:"$'\n'"$left"; fi
}

# run NAME EXPECTED_STATUS PROBE_ARGUMENTS...: one run of the probe, its status (`failing`: any
# but 0) and what it left.
run() {
  local name=$1 expected=$2 status=0
  shift 2
  mkdir "$work/$name"
  TMPDIR="$work/$name" "$wine_run" "$probe" "$@" >/dev/null 2>&1 </dev/null || status=$?
  if [ "$expected" = failing ] && [ "$status" != 0 ]; then expected=$status; fi
  if [ "$status" != "$expected" ]; then fail "$name: status $status, expected $expected"; fi
  left_nothing "$name" "$work/$name"
}

run success 0 exit 0
run failure 3 exit 3
# The crash debugger is off: an access violation ends the program with a failing status.
run crash failing crash

# A run stopped by SIGTERM while its program runs ends with 143 and cleans up.
mkdir "$work/signal"
TMPDIR="$work/signal" "$wine_run" "$probe" wait >"$work/signal.out" 2>/dev/null </dev/null &
script=$!
for _ in $(seq 600); do
  grep -q waiting "$work/signal.out" 2>/dev/null && break
  sleep 0.1
done
if ! grep -q waiting "$work/signal.out"; then fail "signal: the program never started"; fi
kill -TERM "$script"
status=0
wait "$script" || status=$?
if [ "$status" != 143 ]; then fail "signal: status $status, expected 143"; fi
left_nothing signal "$work/signal"

if [ "$failures" != 0 ]; then exit 1; fi
echo "every run left its TMPDIR empty"
