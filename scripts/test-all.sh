#!/usr/bin/env bash
# Builds all three builds (Linux, Linux with AddressSanitizer and UndefinedBehaviorSanitizer, and
# the 32-bit Windows DLL) and runs every test of each; the Windows tests run under wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh all
jobs=$(nproc)
for preset in default asan windows; do
  echo "=== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
