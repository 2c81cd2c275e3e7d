#!/usr/bin/env bash
# Runs one Windows program under wine in a folder of its own, so that parallel test runs never
# share wine state, and removes the folder when the script ends, whether the program succeeds,
# fails or crashes or the script is stopped by a signal it can catch. Wine's crash debugger is
# turned off: a program that crashes ends at once with its status instead of waiting in the
# debugger.
#
# The folder holds the prefix and the TMPDIR wine is given: the wine server makes a folder of its
# own in TMPDIR for its socket and lock (wine-XXXXXX/server-DEV-INODE/) and leaves it there when it
# exits, so TMPDIR points into the run's folder and goes with the rest.
set -eu
run=$(mktemp -d "${TMPDIR:-/tmp}/velrak-wine.XXXXXX")
# Ending the server ends every wine process of the prefix; it returns once the server has gone.
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$run"' EXIT
mkdir "$run/prefix" "$run/tmp"
export WINEPREFIX="$run/prefix" TMPDIR="$run/tmp" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
wine "$@"
