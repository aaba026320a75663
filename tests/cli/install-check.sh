#!/usr/bin/env bash
# make install's part: cmake --install of the build's cli component puts
# nomvane-cli, its manual page, its catalogue and the shells' completions
# under the prefix, the program runs from there and speaks Japanese from
# its catalogue there, holds no test seam, and the manual page renders
# without a warning.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --component cli --prefix "$prefix" >/dev/null
test -x "$prefix/bin/nomvane-cli" || { echo "no $prefix/bin/nomvane-cli"; exit 1; }
# No test seam ships: the seamed build is nv_cli_seamed, never installed.
! strings "$prefix/bin/nomvane-cli" | grep -q NOMVANE_TEST || { echo "the installed program holds a test seam"; exit 1; }
# Nor the tests' hold on the code page (tests/support), by its symbol.
! nm -C "$prefix/bin/nomvane-cli" 2>/dev/null | grep -q OverrideCodePageForTests ||
  { echo "the installed program holds OverrideCodePageForTests"; exit 1; }
page="$prefix/share/man/man1/nomvane-cli.1"
test -f "$page" || { echo "no $page"; exit 1; }
for file in share/bash-completion/completions/nomvane-cli share/zsh/site-functions/_nomvane-cli \
            share/locale/ja/LC_MESSAGES/nomvane-cli.mo; do
  test -f "$prefix/$file" || { echo "no $prefix/$file"; exit 1; }
done
# The installed program finds its own catalogue.
said=$(LC_ALL=ja_JP.UTF-8 "$prefix/bin/nomvane-cli" 2>&1 >/dev/null | head -1 || true)
[ "$said" = "nomvane-cli: 入力エラー: 対象ディレクトリが入力されていません。" ] || { echo "in Japanese: $said"; exit 1; }
version=$("$prefix/bin/nomvane-cli" --version | head -1)
[ "$version" = "Nomvane Version 0.02" ] || { echo "--version said: $version"; exit 1; }
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "man -l warns: $warnings"; exit 1; }
rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$page" 2>/dev/null)
for section in SYNOPSIS OPTIONS "EXIT STATUS" EXAMPLES; do
  grep -q "^$section" <<<"$rendered" || { echo "no $section section"; exit 1; }
done
echo "installed and rendered"
