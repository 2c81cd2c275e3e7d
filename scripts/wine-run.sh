#!/usr/bin/env bash
# Runs one Windows program under wine in a prefix of its own, so that parallel test runs never
# share wine state. Wine's crash debugger is turned off: a program that crashes ends at once with
# its status instead of waiting in the debugger.
set -eu
prefix=$(mktemp -d "${TMPDIR:-/tmp}/velrak-wine.XXXXXX")
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$prefix"' EXIT
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
wine "$@"
