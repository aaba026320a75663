#!/usr/bin/env bash
# Runs one Windows program under Wine in the project's prefix; CTest's
# emulator for the Windows build. Wine's background processes inherit the
# caller's pipes, so the program's output goes through files, and the
# caller's pipes are never handed to Wine.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
nomvane_wine_prefix
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
wine "$@" >"$out" 2>"$err" </dev/null
rc=$?
tr -d '\r' <"$out"
tr -d '\r' <"$err" >&2
exit $rc
