#!/usr/bin/env bash
# Fetches and unpacks one Debian source package through apt (which checks
# it against the archive's signed indexes; dpkg-source checks the .dsc's
# checksums), for the Windows build's cross-built libraries:
#
#   scripts/deb-source.sh SOURCE_PACKAGE VERSION WORK
#
# Prints the unpacked source folder (under WORK/fetch). The deb-src entries
# are derived at run time from this machine's own apt sources and kept,
# with apt's lists, in a private apt state under WORK: the system's apt
# configuration is neither read for source entries nor changed.
set -euo pipefail

source_package=$1
version=$2
work=$3
mkdir -p "$work"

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
apt-get "${apt_opts[@]}" -qq update >&2 || echo "deb-source: some source indexes could not be read" >&2

fetch=$work/fetch
rm -rf "$fetch"
mkdir -p "$fetch"
(cd "$fetch" && apt-get "${apt_opts[@]}" -qq source "$source_package=$version" >&2)
src=$(find "$fetch" -mindepth 1 -maxdepth 1 -type d | head -n 1)
[ -n "$src" ] || { echo "deb-source: no unpacked source of $source_package in $fetch" >&2; exit 1; }
echo "$src"
