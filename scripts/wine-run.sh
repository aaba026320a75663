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

# When Wine's server falls over (seen here once, from a test that asked for
# the system-wide handle list), every program connected to it dies at once
# or hangs. A program of ours finishes in seconds, so a run that outlives
# the limit, or a Wine that dies of a signal, is run once more, and said
# so; a fault of the program itself fails the second run the same way. A
# run that ends quietly without its test having passed is caught by the
# tests' pass pattern (tests/CMakeLists.txt).
limit=${NOMVANE_WINE_TIMEOUT:-50}
run() { timeout -k 5 "$limit" wine "$@" >"$out" 2>"$err" </dev/null; }
run "$@"
rc=$?
if [ "$rc" -eq 124 ] || [ "$rc" -ge 128 ]; then
  echo "wine-run: Wine ended abnormally (status $rc); running the program once more" >&2
  run "$@"
  rc=$?
fi
tr -d '\r' <"$out"
tr -d '\r' <"$err" >&2
exit $rc
