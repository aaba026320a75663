#!/usr/bin/env bash
# Oniguruma for the Windows build: Debian's own source package, of the same
# version as the native libonig-dev, fetched through apt by
# scripts/deb-source.sh (from deb-src entries derived from this machine's
# own apt sources) and built with the project's mingw-w64 toolchain file as
# a static library. Does nothing when that version is already built.
#
#   scripts/onig-mingw.sh [OUT]   (default: build/deps/onig-mingw)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build/deps/onig-mingw}
work=$(dirname "$out")/onig-src
mkdir -p "$work"

exec 9>"$work/lock"
flock 9

version=$(dpkg-query -W -f='${source:Version}' libonig-dev 2>/dev/null || true)
source_package=$(dpkg-query -W -f='${source:Package}' libonig-dev 2>/dev/null || true)
if [ -z "$version" ] || [ -z "$source_package" ]; then
  echo "onig-mingw: libonig-dev is not installed (scripts/bootstrap.sh installs it)" >&2
  exit 1
fi
if [ -f "$out/lib/libonig.a" ] && [ "$(cat "$out/VERSION" 2>/dev/null)" = "$version" ]; then
  exit 0
fi
echo "onig-mingw: building $source_package $version for i686-w64-mingw32"

src=$("$root/scripts/deb-source.sh" "$source_package" "$version" "$work")
[ -f "$src/CMakeLists.txt" ] || { echo "onig-mingw: no unpacked source in $src" >&2; exit 1; }

rm -rf "$work/build" "$out"
cmake -S "$src" -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
  -DENABLE_POSIX_API=OFF -DINSTALL_DOCUMENTATION=OFF -DINSTALL_EXAMPLES=OFF \
  -DCMAKE_INSTALL_PREFIX="$out" >/dev/null
cmake --build "$work/build" -j "${JOBS:-2}" >/dev/null
cmake --install "$work/build" >/dev/null
echo "$version" >"$out/VERSION"
echo "onig-mingw: $out/lib/libonig.a"
