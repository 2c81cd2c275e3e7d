#!/usr/bin/env bash
# Prints the stripped size of the library on both builds and the number of classes it holds.
# Builds first what is not built yet (the default and windows presets).
set -euo pipefail
cd "$(dirname "$0")/.."
report() {
  local preset=$1 library=$2 strip=$3
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target VELRAKDD ddhost >/dev/null
  local stripped
  stripped=$(mktemp)
  "$strip" -o "$stripped" "$library"
  printf '%-8s %-28s %9d bytes stripped\n' "$preset" "$(basename "$library")" "$(stat -c %s "$stripped")"
  rm -f "$stripped"
}
report default build/bin/VELRAKDD.so strip
report windows build-win/bin/VELRAKDD.dll i686-w64-mingw32-strip
classes=$(build/bin/ddhost classes --json | python3 -c 'import json, sys; print(len(json.load(sys.stdin)["classes"]))')
printf 'classes  %d\n' "$classes"
