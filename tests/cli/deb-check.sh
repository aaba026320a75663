#!/usr/bin/env bash
# make deb's part: the package that scripts/make-deb.sh builds from this
# build holds the program, its manual page, its catalogue and both
# completions where Debian looks for them, apt would install it, lintian
# finds no error in it, and the program from its files holds no test seam,
# runs and speaks Japanese from its catalogue.
set -euo pipefail
root=$1
build=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
deb=$("$root/scripts/make-deb.sh" "$build" "$out")
contents=$(dpkg-deb -c "$deb")
for file in usr/bin/nomvane-cli usr/share/man/man1/nomvane-cli.1.gz usr/share/locale/ja/LC_MESSAGES/nomvane-cli.mo \
            usr/share/bash-completion/completions/nomvane-cli usr/share/zsh/vendor-completions/_nomvane-cli \
            usr/share/doc/nomvane-cli/copyright usr/share/doc/nomvane-cli/changelog.gz; do
  grep -q " \./$file\$" <<<"$contents" || { echo "the package lacks $file"; exit 1; }
done
# What apt install ./nomvane-cli_….deb would do, without doing it.
apt-get install --simulate -o Debug::NoLocking=1 "$deb" >"$out/apt.log" 2>&1 || { cat "$out/apt.log"; exit 1; }
grep -q "^Inst nomvane-cli " "$out/apt.log" || { cat "$out/apt.log"; exit 1; }
# lintian: no error (warnings and notes are shown, and do not fail).
lintian_status=0
lintian --fail-on error --display-info "$deb" >"$out/lintian.log" 2>&1 || lintian_status=$?
grep -v "running with root privileges" "$out/lintian.log" || true
[ $lintian_status -eq 0 ] || { echo "lintian found errors"; exit 1; }
dpkg-deb -x "$deb" "$out/files"
! strings "$out/files/usr/bin/nomvane-cli" | grep -q NOMVANE_TEST || { echo "the packaged program holds a test seam"; exit 1; }
said=$(LC_ALL=ja_JP.UTF-8 "$out/files/usr/bin/nomvane-cli" 2>&1 >/dev/null || true)
[ "$(head -1 <<<"$said")" = "nomvane-cli: 入力エラー: 対象ディレクトリが入力されていません。" ] || {
  echo "the packaged program in Japanese: $said"; exit 1; }
echo "packaged, installable, lintian clean"
