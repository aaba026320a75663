#!/usr/bin/env bash
# apt-get "$@", waiting for the package lock while another apt or dpkg run
# (unattended upgrades, another bootstrap) holds it, instead of failing at
# once. apt waits for dpkg's locks itself (DPkg::Lock::Timeout), but says
# nothing while it waits under -qq, and apt-get update does not wait for the
# lock of its package lists at all; so a run refused for a held lock is
# told once and tried again until the lock is free, for up to 10 minutes.
set -uo pipefail

wait_seconds=600
deadline=$((SECONDS + wait_seconds))
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
told=""
while :; do
  left=$((deadline - SECONDS))
  [ "$left" -gt 0 ] || left=0
  # In English, so that a refusal for a held lock can be told from others.
  # Until the wait is told, apt is not to wait silently for dpkg's locks.
  status=0
  LC_ALL=C apt-get -o DPkg::Lock::Timeout="$([ -n "$told" ] && echo "$left" || echo 0)" "$@" 2>"$errors" || status=$?
  if [ "$status" -eq 0 ]; then
    cat "$errors" >&2
    exit 0
  fi
  held=$(sed -n 's/^E: Could not get lock \(.*\)\. It is held by \(.*\)$/\1 (held by \2)/p; s/^E: Could not get lock \([^ ]*\)$/\1/p' "$errors" | head -n 1)
  if [ -z "$held" ] || [ "$left" -eq 0 ]; then
    cat "$errors" >&2
    [ -n "$held" ] && echo "bootstrap: the package lock $held was not let go within $wait_seconds seconds; run again when that run has finished" >&2
    exit "$status"
  fi
  if [ -z "$told" ]; then
    echo "bootstrap: another package manager run holds the package lock $held; waiting for it to finish (up to $wait_seconds seconds)" >&2
    told=1
  fi
  # The lists' lock has no waiting of apt's own: look again shortly.
  sleep 2
done
