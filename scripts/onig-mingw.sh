#!/usr/bin/env bash
# Oniguruma for the Windows build: Debian's own source package, of the same
# version as the native libonig-dev, fetched through apt (which checks it
# against the archive's signed indexes; dpkg-source checks the .dsc's
# checksums) and built with the project's mingw-w64 toolchain file as a
# static library. Does nothing when that version is already built.
#
#   scripts/onig-mingw.sh [OUT]   (default: build/deps/onig-mingw)
#
# The deb-src entries are derived at run time from this machine's own apt
# sources and kept, with apt's lists, in a private apt state under
# build/deps: the system's apt configuration is neither read for source
# entries nor changed.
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

# A private apt state whose only entries are the deb-src twins of the
# machine's deb entries.
apt_dir=$work/apt
rm -rf "$apt_dir"
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
one_line_sources=()
[ -f /etc/apt/sources.list ] && one_line_sources+=(/etc/apt/sources.list)
for f in /etc/apt/sources.list.d/*.list; do [ -f "$f" ] && one_line_sources+=("$f"); done
: >"$apt_dir/sources.list"
if [ "${#one_line_sources[@]}" -gt 0 ]; then
  sed -n 's/^[[:space:]]*deb\([[:space:]]\)/deb-src\1/p' "${one_line_sources[@]}" >>"$apt_dir/sources.list"
fi
n=0
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  n=$((n + 1))
  # deb822 stanzas: those whose Types name deb, with Types set to deb-src.
  awk 'BEGIN { RS = ""; ORS = "\n\n" }
       $0 ~ /(^|\n)Types:([ \t][^\n]*)?[ \t]deb([ \t]|\n|$)/ {
         gsub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print
       }' "$f" >"$apt_dir/sources.list.d/derived-$n.sources"
done
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o DPkg::Lock::Timeout=600)
# As root the download goes into this tree directly, not through apt's
# unprivileged user (which could not write here).
if [ "$(id -u)" -eq 0 ]; then apt_opts+=(-o APT::Sandbox::User=root); fi
# A derived entry whose archive has no sources fails alone; the fetch below
# says whether the package was found.
apt-get "${apt_opts[@]}" -qq update || echo "onig-mingw: some source indexes could not be read" >&2

fetch=$work/fetch
rm -rf "$fetch"
mkdir -p "$fetch"
(cd "$fetch" && apt-get "${apt_opts[@]}" -qq source "$source_package=$version")
src=$(find "$fetch" -mindepth 1 -maxdepth 1 -type d | head -n 1)
[ -f "$src/CMakeLists.txt" ] || { echo "onig-mingw: no unpacked source in $fetch" >&2; exit 1; }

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
