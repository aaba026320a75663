#!/usr/bin/env bash
# Oniguruma for the Windows build, as a static library built with the
# project's mingw-w64 toolchain file from Debian's source package of the
# native libonig-dev's version (scripts/mingw-dep.sh). Does nothing when
# that version is already built.
#
#   scripts/onig-mingw.sh [OUT]   (default: build/deps/onig-mingw)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/mingw-dep.sh"
mingw_dep_begin onig-mingw libonig-dev "${1:-$root/build/deps/onig-mingw}" lib/libonig.a
[ -f "$src/CMakeLists.txt" ] || { echo "onig-mingw: no unpacked source in $src" >&2; exit 1; }

rm -rf "$work/build"
mingw_dep_run cmake -S "$src" -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
  -DENABLE_POSIX_API=OFF -DINSTALL_DOCUMENTATION=OFF -DINSTALL_EXAMPLES=OFF \
  -DCMAKE_INSTALL_PREFIX="$out"
mingw_dep_run cmake --build "$work/build" -j "${JOBS:-2}"
mingw_dep_run cmake --install "$work/build"
mingw_dep_end
