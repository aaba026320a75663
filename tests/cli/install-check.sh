#!/usr/bin/env bash
# make install's part: cmake --install of the build's cli component puts
# nomvane-cli and its manual page under the prefix, the program runs from
# there, and the manual page renders without a warning.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --component cli --prefix "$prefix" >/dev/null
test -x "$prefix/bin/nomvane-cli" || { echo "no $prefix/bin/nomvane-cli"; exit 1; }
page="$prefix/share/man/man1/nomvane-cli.1"
test -f "$page" || { echo "no $page"; exit 1; }
version=$("$prefix/bin/nomvane-cli" --version | head -1)
[ "$version" = "Nomvane Version 0.02" ] || { echo "--version said: $version"; exit 1; }
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "man -l warns: $warnings"; exit 1; }
rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$page" 2>/dev/null)
for section in SYNOPSIS OPTIONS "EXIT STATUS" EXAMPLES; do
  grep -q "^$section" <<<"$rendered" || { echo "no $section section"; exit 1; }
done
echo "installed and rendered"
