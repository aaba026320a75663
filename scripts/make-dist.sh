#!/usr/bin/env bash
# make dist: the two Windows programs of a Windows build, libexif-12.dll
# that nomvane-cli.exe loads from beside itself (LGPL-2.1: a user may put
# another build of it there), the README and the plain-text read-me for
# Windows users in one zip. The read-me goes in
# as Windows' Notepad opens it: UTF-8 with a byte order mark, CR LF line
# ends.
#   make-dist.sh WINDOWS_BUILD_DIR ZIP
set -euo pipefail
build=$1
zip=$2
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
{ printf '\xef\xbb\xbf'; sed 's/$/\r/' "$here/packaging/README-Windows.txt"; } >"$stage/README-Windows.txt"
rm -f "$zip"
zip -q -j "$zip" "$build/app/nomvane.exe" "$build/cli/nomvane-cli.exe" "$build/cli/libexif-12.dll" \
  "$here/README.md" "$stage/README-Windows.txt"
echo "dist: $zip"
