#!/usr/bin/env bash
# Starts the real nomvane.exe under Wine in the project's prefix.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
exe="$NOMVANE_ROOT/build/windows/app/nomvane.exe"
if [ -z "${DISPLAY:-}" ]; then
  echo "No display: running the demo on a virtual display instead."
  exec "$NOMVANE_ROOT/scripts/demo.sh"
fi
if [ ! -f "$exe" ]; then
  echo "The window is not built yet: $exe is missing."
  exit 1
fi
nomvane_wine_prefix
exec wine "$exe"
