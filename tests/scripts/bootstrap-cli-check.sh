#!/usr/bin/env bash
# The command line alone (make install, make deb, the native benchmarks)
# bootstraps with `bootstrap.sh cli`: what that set would install on a
# machine with nothing installed (apt's own simulation over an empty
# package status: nothing is fetched, installed or locked) holds no Wine,
# no i386 package, no cross compiler, no clang and no virtual display;
# make install and make deb ask for that set; and the release build
# configures and builds nomvane-cli with GoogleTest and Google Benchmark
# out of sight.
set -uo pipefail
root=$1
here=$(mktemp -d)
trap 'rm -rf "$here"' EXIT
status=0
fail() { echo "$*"; status=1; }

forbidden='^(wine|wine32|wine64|libwine|fonts-wine|xvfb|xauth|clang|clang-[0-9]+|libclang.*|llvm.*|.*mingw.*|locales)$'
cli=$("$root/scripts/bootstrap.sh" --list cli) || fail "bootstrap.sh --list cli failed"
everything=$("$root/scripts/bootstrap.sh" --list)
for p in $cli; do
  grep -qxF "$p" <<<"$everything" || fail "the cli set has $p, which the whole bootstrap lacks"
done
for p in cmake g++ libonig-dev libexif-dev gettext dpkg-dev; do
  grep -qxF "$p" <<<"$cli" || fail "the cli set lacks $p"
done

: >"$here/status"
# shellcheck disable=SC2086 # one package a word
apt-get -s -o Dir::State::status="$here/status" -o Debug::NoLocking=1 install --no-install-recommends $cli \
  >"$here/apt.out" 2>&1 || fail "apt cannot install the cli set: $(tail -3 "$here/apt.out")"
installs=$(sed -n 's/^Inst \([^ ]*\) .*\[\([^]]*\)\].*/\1 \2/p' "$here/apt.out")
[ -n "$installs" ] || fail "apt's simulation installed nothing: $(tail -3 "$here/apt.out")"
while read -r package arch; do
  if [[ $package =~ $forbidden || $arch == i386 || $package == *:i386 ]]; then
    fail "the cli set pulls in $package ($arch)"
  fi
done <<<"$installs"

# make install and make deb bootstrap only the cli set.
for target in install deb; do
  recipe=$(make -n -C "$root" "$target" PREFIX="$here/prefix" 2>&1)
  grep -q 'scripts/bootstrap.sh cli$' <<<"$recipe" || fail "make $target does not run bootstrap.sh cli: $recipe"
  grep -q 'scripts/bootstrap.sh$' <<<"$recipe" && fail "make $target runs the whole bootstrap"
done

# The release build needs no test library: configured with both hidden.
if ! cmake -S "$root" -B "$here/build" -G Ninja --preset release -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
     -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$here/cmake.out" 2>&1; then
  fail "the release build needs more than the command line's packages: $(tail -5 "$here/cmake.out")"
elif ! cmake --build "$here/build" --target nomvane-cli -j 2 >"$here/build.out" 2>&1; then
  fail "nomvane-cli does not build without the test libraries: $(tail -5 "$here/build.out")"
fi

[ $status -eq 0 ] && echo "the cli set: $(echo $cli); $(wc -l <<<"$installs") packages on an empty machine"
exit $status
