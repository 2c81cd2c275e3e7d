#!/usr/bin/env bash
# Runs a fuzz target for a bounded time from a copy of its committed corpus, so that what the run
# adds stays out of the source tree. A crash ends the run with its input saved; keep that input in
# the corpus once it is mended.
#   run-fuzzer.sh FUZZER CORPUS SECONDS
set -euo pipefail
fuzzer=$1 corpus=$2 seconds=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/velrak-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -r "$corpus" "$work/corpus"
mkdir -p "$work/found"
cd "$work"
if ! "$fuzzer" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$work/found/" corpus; then
  for case in found/*; do
    [ -e "$case" ] || continue
    kept="${TMPDIR:-/tmp}/$(basename "$fuzzer")-$(basename "$case")"
    cp "$case" "$kept"
    echo "the fuzzer found a failing input, kept as $kept (add it to $corpus once mended)" >&2
  done
  exit 1
fi
