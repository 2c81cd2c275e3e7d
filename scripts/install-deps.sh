#!/usr/bin/env bash
# Installs what the builds need from Debian's packages, and nothing when it is all there already.
#   install-deps.sh native    the Linux build (compiler, CMake, GoogleTest, Google Benchmark, valgrind)
#   install-deps.sh all       also the 32-bit Windows cross-build and wine to run its tests, and clang
#                             with its fuzzer for the fuzz targets
set -euo pipefail
want=(cmake ninja-build g++ libgtest-dev libbenchmark-dev valgrind python3)
if [ "${1:-native}" = all ]; then
  want+=(g++-mingw-w64-i686 binutils-mingw-w64-i686 wine wine32:i386 clang libclang-rt-14-dev)
fi
missing=()
for pkg in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
if printf '%s\n' "${missing[@]}" | grep -q ':i386$'; then
  $sudo dpkg --add-architecture i386
fi
echo "installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
