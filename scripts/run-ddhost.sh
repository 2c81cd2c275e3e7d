#!/usr/bin/env bash
# Builds the library and the host program, then runs the main job: the component's identity, the
# dictionary, and one object created and initialised through it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh native
cmake --preset default >/dev/null
cmake --build --preset default
build/bin/ddhost info
build/bin/ddhost classes | head -n 20
build/bin/ddhost create "${1:-CVELRAKPXI73171Wire128x1MultiplexerTopology}"
