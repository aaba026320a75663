#!/usr/bin/env bash
# The bootstrap's apt runs wait while another run holds the package lock:
# real apt-get over a private apt state (APT_CONFIG, apt's own setting; no
# source, so nothing is fetched or installed), its lock held by another
# process, as apt and dpkg hold it, until the wait has been told.
set -uo pipefail
root=$1
wrapper=$root/scripts/apt-get-waiting.sh
here=$(mktemp -d)
holder_pid=""
trap '[ -n "$holder_pid" ] && kill "$holder_pid" 2>/dev/null; rm -rf "$here"' EXIT
mkdir -p "$here/lists/partial" "$here/cache/archives/partial" "$here/etc/sources.list.d" "$here/state"
: >"$here/etc/sources.list"
: >"$here/state/status"
cat >"$here/apt.conf" <<CONF
Dir::Etc::SourceList "$here/etc/sources.list";
Dir::Etc::SourceParts "$here/etc/sources.list.d";
Dir::State::Lists "$here/lists";
Dir::State::status "$here/state/status";
Dir::Cache "$here/cache";
CONF
export APT_CONFIG=$here/apt.conf
status=0

# Waits up to 60 s for a condition (a command).
wait_for() {
  local i
  for i in $(seq 600); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

for row in "update -qq:lists/lock" "install -y -qq:state/lock-frontend"; do
  args=${row%%:*}
  lock=$here/${row#*:}
  rm -f "$here/held" "$here/out"
  # The other run: a POSIX lock on the file, as apt and dpkg take it, held
  # until its standard input closes.
  mkfifo "$here/release"
  python3 -c '
import fcntl, os, sys
fd = os.open(sys.argv[1], os.O_RDWR | os.O_CREAT, 0o640)
fcntl.lockf(fd, fcntl.LOCK_EX)
open(sys.argv[2], "w").close()
sys.stdin.read()' "$lock" "$here/held" <"$here/release" &
  holder_pid=$!
  exec 7>"$here/release"
  wait_for test -e "$here/held" || { echo "$args: the other run never took $lock"; exit 1; }
  # shellcheck disable=SC2086
  "$wrapper" $args >"$here/out" 2>&1 7>&- &
  run=$!
  if ! wait_for grep -q "holds the package lock $lock (held by process $holder_pid (python3)); waiting" "$here/out"; then
    echo "$args: no word of the wait:"; cat "$here/out"; status=1
  fi
  kill -0 "$run" 2>/dev/null || { echo "$args: ended while the lock was held:"; cat "$here/out"; status=1; }
  exec 7>&-
  wait "$holder_pid"
  holder_pid=""
  rm -f "$here/release"
  wait "$run"
  got=$?
  [ "$got" -eq 0 ] || { echo "$args: status $got once the lock was free:"; cat "$here/out"; status=1; }
done

# A refusal for anything else is not waited for: apt's own words and status.
"$wrapper" install -y -qq nomvane-no-such-package >"$here/out" 2>&1
got=$?
[ "$got" -eq 100 ] || { echo "a package that is not there: status $got"; status=1; }
grep -q "Unable to locate package nomvane-no-such-package" "$here/out" || { echo "apt's words are missing:"; cat "$here/out"; status=1; }
if grep -q "waiting" "$here/out"; then echo "waited for no lock:"; cat "$here/out"; status=1; fi
exit $status
