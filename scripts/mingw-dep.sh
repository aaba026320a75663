# Sourced by the scripts that cross-build one of Debian's libraries for the
# Windows build (onig-mingw.sh, exif-mingw.sh): Debian's own source package
# of the same version as the native -dev package, fetched through apt by
# scripts/deb-source.sh (from deb-src entries derived from this machine's
# own apt sources), built with the project's mingw-w64 compilers into OUT,
# which records the version it holds.
#
#   mingw_dep_begin NAME DEV_PACKAGE OUT PRODUCT
#     Holds the library's lock for the rest of the script, and exits the
#     script at once when OUT/PRODUCT is there for the installed version.
#     Otherwise sets version, source_package, work and src (the unpacked
#     source), with OUT removed, for the build that follows.
#   mingw_dep_run COMMAND...
#     Runs one build step with its output in WORK/build.log; on a failure
#     shows the log's last lines and ends the script.
#   mingw_dep_end
#     Checks that the build made PRODUCT and records the version.

mingw_dep_begin() {
  dep_name=$1 dep_dev=$2 out=$3 dep_product=$4
  work=$(dirname "$out")/${dep_name%-mingw}-src
  mkdir -p "$work"
  exec 9>"$work/lock"
  flock 9
  version=$(dpkg-query -W -f='${source:Version}' "$dep_dev" 2>/dev/null || true)
  source_package=$(dpkg-query -W -f='${source:Package}' "$dep_dev" 2>/dev/null || true)
  if [ -z "$version" ] || [ -z "$source_package" ]; then
    echo "$dep_name: $dep_dev is not installed (scripts/bootstrap.sh installs it)" >&2
    exit 1
  fi
  if [ -f "$out/$dep_product" ] && [ "$(cat "$out/VERSION" 2>/dev/null)" = "$version" ]; then
    exit 0
  fi
  echo "$dep_name: building $source_package $version for i686-w64-mingw32"
  src=$("$root/scripts/deb-source.sh" "$source_package" "$version" "$work")
  dep_log=$work/build.log
  : >"$dep_log"
  rm -rf "$out"
}

mingw_dep_run() {
  if ! "$@" >>"$dep_log" 2>&1; then
    echo "$dep_name: '$*' failed; the last lines of $dep_log:" >&2
    tail -n 20 "$dep_log" >&2
    exit 1
  fi
}

mingw_dep_end() {
  [ -f "$out/$dep_product" ] || { echo "$dep_name: no $dep_product in $out" >&2; exit 1; }
  echo "$version" >"$out/VERSION"
  echo "$dep_name: $out/$dep_product"
}
