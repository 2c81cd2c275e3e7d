#!/usr/bin/env bash
# Builds every build (Linux, Linux with AddressSanitizer and UndefinedBehaviorSanitizer, Linux with
# ThreadSanitizer, the 32-bit Windows DLL as tested and as shipped, in Release) and runs every test of
# each; the Windows tests run under wine, the ThreadSanitizer build runs the tests of what a host may
# do from several threads, the fuzz build (clang) runs each fuzz target for a minute.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh all
jobs=$(nproc)
for preset in default asan tsan fuzz windows windows-release; do
  echo "=== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
