#!/usr/bin/env bash
# make dist's part: the zip holds both programs (neither with a test
# seam), the EXIF DLL beside the command line, the README and a read-me
# that Windows' Notepad opens as it is: UTF-8 with a byte order mark,
# every line ending in CR LF, naming what the zip holds.
set -euo pipefail
root=$1
build=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$root/scripts/make-dist.sh" "$build" "$out/dist.zip" >/dev/null
# No test seam ships in either program (the seamed one is nv_cli_seamed).
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2], ["nomvane.exe", "nomvane-cli.exe"])' "$out/dist.zip" "$out"
for exe in nomvane.exe nomvane-cli.exe; do
  ! strings "$out/$exe" | grep -q NOMVANE_TEST || { echo "$exe holds a test seam"; exit 1; }
done
python3 - "$out/dist.zip" <<'PY'
import sys, zipfile
names = zipfile.ZipFile(sys.argv[1]).namelist()
wanted = ["nomvane.exe", "nomvane-cli.exe", "libexif-12.dll", "README.md", "README-Windows.txt"]
if sorted(names) != sorted(wanted):
    sys.exit("the zip holds %r" % names)
text = zipfile.ZipFile(sys.argv[1]).read("README-Windows.txt")
if not text.startswith(b"\xef\xbb\xbf"):
    sys.exit("the read-me has no byte order mark")
body = text[3:].decode("utf-8")
if body.replace("\r\n", "") .count("\n") or body.replace("\r\n", "").count("\r"):
    sys.exit("a line of the read-me does not end in CR LF")
for name in ("nomvane.exe", "nomvane-cli.exe", "libexif-12.dll", "LGPL", "/?", "--undo"):
    if name not in body:
        sys.exit("the read-me does not name " + name)
print("zip and read-me as a Windows user opens them")
PY
