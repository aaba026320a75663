#!/usr/bin/env bash
# Runs a command with a display: the caller's when DISPLAY is set, else a
# virtual one (Xvfb) that lives as long as the command.
set -u
if [ -n "${DISPLAY:-}" ]; then exec "$@"; fi
. "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
for n in $(seq 91 140); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 </dev/null &
  xvfb=$!
  for _ in $(seq 1 100); do
    [ -e "/tmp/.X11-unix/X$n" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.05
  done
  if [ -e "/tmp/.X11-unix/X$n" ]; then
    export DISPLAY=":$n"
    # Wine processes left from another display would keep talking to it.
    wineserver -k >/dev/null 2>&1 </dev/null || true
    "$@"
    rc=$?
    wineserver -k >/dev/null 2>&1 </dev/null || true
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
    exit $rc
  fi
  kill "$xvfb" 2>/dev/null
done
echo "with-display: no virtual display could be started" >&2
exit 1
