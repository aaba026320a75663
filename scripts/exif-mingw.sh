#!/usr/bin/env bash
# libexif for the Windows build: Debian's own source package, of the same
# version as the native libexif-dev, fetched through apt by
# scripts/deb-source.sh (from deb-src entries derived from this machine's
# own apt sources) and built with the project's mingw-w64 compiler as a
# DLL, libexif-12.dll, that ships beside nomvane-cli.exe (libexif is
# LGPL-2.1: a user may put another build of it there). Built as upstream
# builds it (autoreconf, configure, make), without its translations; the
# compiler's runtime goes in statically, so the DLL needs only
# kernel32.dll and msvcrt.dll. Does nothing when that version is already
# built.
#
#   scripts/exif-mingw.sh [OUT]   (default: build/deps/exif-mingw)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/deps/exif-mingw}
work=$(dirname "$out")/exif-src
mkdir -p "$work"

exec 9>"$work/lock"
flock 9

version=$(dpkg-query -W -f='${source:Version}' libexif-dev 2>/dev/null || true)
source_package=$(dpkg-query -W -f='${source:Package}' libexif-dev 2>/dev/null || true)
if [ -z "$version" ] || [ -z "$source_package" ]; then
  echo "exif-mingw: libexif-dev is not installed (scripts/bootstrap.sh installs it)" >&2
  exit 1
fi
if [ -f "$out/bin/libexif-12.dll" ] && [ "$(cat "$out/VERSION" 2>/dev/null)" = "$version" ]; then
  exit 0
fi
echo "exif-mingw: building $source_package $version for i686-w64-mingw32"

src=$("$root/scripts/deb-source.sh" "$source_package" "$version" "$work")
[ -f "$src/configure.ac" ] || { echo "exif-mingw: no unpacked source in $src" >&2; exit 1; }

log=$work/build.log
: >"$log"
build() {
  if ! "$@" >>"$log" 2>&1; then
    echo "exif-mingw: '$*' failed; the last lines of $log:" >&2
    tail -n 20 "$log" >&2
    exit 1
  fi
}
rm -rf "$out"
cd "$src"
build autoreconf -fi
build ./configure --host=i686-w64-mingw32 CC=i686-w64-mingw32-gcc-posix --prefix="$out" \
  --enable-shared --disable-static --disable-nls --disable-docs \
  CFLAGS="-O2" LDFLAGS="-static-libgcc"
build make -C libexif -j "${JOBS:-2}"
build make -C libexif install-strip
[ -f "$out/bin/libexif-12.dll" ] || { echo "exif-mingw: no libexif-12.dll in $out/bin" >&2; exit 1; }
echo "$version" >"$out/VERSION"
echo "exif-mingw: $out/bin/libexif-12.dll"
