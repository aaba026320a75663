#!/usr/bin/env bash
# libexif for the Windows build, as a DLL, libexif-12.dll, that ships
# beside nomvane-cli.exe (libexif is LGPL-2.1: a user may put another build
# of it there), built from Debian's source package of the native
# libexif-dev's version (scripts/mingw-dep.sh) as upstream builds it
# (autoreconf, configure, make), without its translations; the compiler's
# runtime goes in statically, so the DLL needs only kernel32.dll and
# msvcrt.dll. Does nothing when that version is already built.
#
#   scripts/exif-mingw.sh [OUT]   (default: build/deps/exif-mingw)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/mingw-dep.sh"
mingw_dep_begin exif-mingw libexif-dev "${1:-$root/build/deps/exif-mingw}" bin/libexif-12.dll
[ -f "$src/configure.ac" ] || { echo "exif-mingw: no unpacked source in $src" >&2; exit 1; }

cd "$src"
mingw_dep_run autoreconf -fi
mingw_dep_run ./configure --host=i686-w64-mingw32 CC=i686-w64-mingw32-gcc-posix --prefix="$out" \
  --enable-shared --disable-static --disable-nls --disable-docs \
  CFLAGS="-O2" LDFLAGS="-static-libgcc"
mingw_dep_run make -C libexif -j "${JOBS:-2}"
mingw_dep_run make -C libexif install-strip
mingw_dep_end
