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

# Wine itself now and then hangs or crashes while many processes start
# together (measured here: about one run in ten of the whole suite at 15
# jobs). A program of ours finishes in seconds, so a run that outlives the
# limit, or a Wine that dies of a signal, is run once more, and said so. A
# fault of the program itself fails the second run the same way.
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
