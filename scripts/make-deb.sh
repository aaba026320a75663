#!/usr/bin/env bash
# make deb: the Debian package of nomvane-cli, from a build's cli component
# (make install's files under /usr: the program, its manual page, its
# Japanese catalogue, the bash and zsh completions), with the files that
# Debian's policy asks for, built by dpkg-deb. Only Debian's own tools.
#   make-deb.sh BUILD_DIR OUT_DIR    -> OUT_DIR/nomvane-cli_VERSION_ARCH.deb
set -euo pipefail
build=$1
out=$2
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
version=$(sed -n 's/.*NOMVANE_ABOUT_LINE "Nomvane Version \(.*\)"/\1/p' "$here/res/version.h")
arch=$(dpkg --print-architecture)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
root="$stage/root"

DESTDIR="$root" cmake --install "$build" --component cli --strip --prefix /usr >/dev/null
# Debian's zsh reads a package's completions from vendor-completions.
mv "$root/usr/share/zsh/site-functions" "$root/usr/share/zsh/vendor-completions"
gzip -9n "$root/usr/share/man/man1/nomvane-cli.1"

doc="$root/usr/share/doc/nomvane-cli"
mkdir -p "$doc"
cat >"$doc/copyright" <<COPYRIGHT
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Nomvane
Upstream-Contact: zelk

Files: *
Copyright: 2026 zelk
License: other
 Nomvane and nomvane-cli are made and distributed by zelk.
COPYRIGHT
date=$(date -u -R -d "@${SOURCE_DATE_EPOCH:-$(git -C "$here" log -1 --format=%ct 2>/dev/null || date +%s)}")
{
  echo "nomvane ($version) unstable; urgency=medium"
  echo
  echo "  * nomvane-cli $version: the command line of Nomvane, in English and Japanese."
  echo
  echo " -- zelk <nomvane@zelk.example.org>  $date"
} | gzip -9n >"$doc/changelog.gz"

find "$root" -type d -exec chmod 0755 {} +
find "$root" -type f -exec chmod 0644 {} +
chmod 0755 "$root/usr/bin/nomvane-cli"

# The libraries' packages, as dpkg-shlibdeps finds them for the program.
mkdir -p "$stage/debian" "$root/DEBIAN"
printf 'Source: nomvane\n\nPackage: nomvane-cli\nArchitecture: any\n' >"$stage/debian/control"
depends=$(cd "$stage" && dpkg-shlibdeps -O root/usr/bin/nomvane-cli 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
size=$(du -sk --exclude=DEBIAN "$root" | cut -f1)
cat >"$root/DEBIAN/control" <<CONTROL
Package: nomvane-cli
Version: $version
Architecture: $arch
Maintainer: zelk <nomvane@zelk.example.org>
Installed-Size: $size
Depends: $depends
Section: utils
Priority: optional
Description: rename files in bulk by replacing a text in their names
 nomvane-cli runs the pass of Nomvane's window from a terminal: in every
 file directly in a folder (or, with --recursive, in every folder under
 it) it replaces a text of the name, the first occurrence or every one,
 or removes it. It never renames a file over another or a file twice,
 keeps Shift_JIS (code page 932) names whole, previews a pass exactly
 with --dry-run, lists it for scripts with --json, and undoes a pass
 file by file from its history.
CONTROL
(cd "$root" && find usr -type f -printf '%P\n' | sort | sed 's|^|usr/|' | xargs md5sum) >"$root/DEBIAN/md5sums"
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

mkdir -p "$out"
deb="$out/nomvane-cli_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "$deb"
