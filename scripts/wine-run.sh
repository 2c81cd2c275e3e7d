#!/usr/bin/env bash
# Runs one Windows program under wine in a prefix of its own, so that parallel test runs never
# share wine state.
set -eu
prefix=$(mktemp -d "${TMPDIR:-/tmp}/velrak-wine.XXXXXX")
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$prefix"' EXIT
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine "$@"
