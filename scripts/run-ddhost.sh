#!/usr/bin/env bash
# Builds the library and the host program, then runs the main job: the component's identity, the
# start of the dictionary, and one object graph created and initialised through it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh native
cmake --preset default >/dev/null
cmake --build --preset default
build/bin/ddhost info
# The listing is taken whole first: a reader that stops early must not end the program by a
# broken pipe.
classes=$(build/bin/ddhost classes)
sed -n '1,20p' <<<"$classes"
build/bin/ddhost create "${1:-CVELRAKPXI7317}"
