#!/usr/bin/env bash
# Installs every Debian package that the builds and tests need, on a fresh
# Debian 12 machine. Does nothing when everything is already there.
#
#   bootstrap.sh [--list] [cli] [bench]
#
# `cli`: only what the command line alone builds with natively (make
# install, make deb): no Wine, no i386 architecture, no cross compiler, no
# clang, no virtual display, no Japanese locale. `bench`: also what the
# benchmarks need (bench/run.sh; with `cli`, natively only). `--list`
# prints the packages of the chosen sets, one a line, and changes nothing.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# The command line alone, natively: the compiler and build tools, msgfmt
# for its Japanese catalogue and python3 for its message table, the
# pattern library (--regex and --ignore-case) and the EXIF library (the
# replacement's {exif:FORMAT}); make deb's dpkg-buildflags and
# dpkg-shlibdeps.
cli_pkgs="cmake make ninja-build g++ gettext python3 libonig-dev libexif-dev dpkg-dev"
# Native tests (strace ends processes at chosen calls in the kill tests),
# xgettext's check of the catalogue (gettext).
native_pkgs="libgtest-dev googletest libbenchmark-dev strace"
# Unicode's data that the letter-case table is generated from and checked
# against.
onig_pkgs="unicode-data"
# Fuzzing: clang and its libFuzzer and sanitizer runtimes.
fuzz_pkgs="clang libclang-rt-14-dev"
# Windows build: the posix-thread mingw compilers (GoogleTest needs std::mutex).
cross_pkgs="g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686"
# apt-get source unpacks the pattern and EXIF libraries' Debian source
# packages with dpkg-source (scripts/onig-mingw.sh and scripts/exif-mingw.sh
# build them for the Windows build); libexif builds as upstream builds it,
# with autoreconf.
onig_cross_pkgs="dpkg-dev autoconf automake libtool autopoint"
# The static checks of `make lint`.
lint_pkgs="clang-tidy cppcheck python3"
# Running and testing the Windows build: Wine (32-bit), a virtual display,
# the Japanese locale for code page 932, the fonts the dialogs map to,
# and the tools the demo uses for screenshots.
run_pkgs="wine wine32:i386 xvfb xauth locales fonts-ipafont-gothic fonts-wine imagemagick x11-utils"
# Benchmarks, only when asked for: the timer, the peer renamers (mmv and
# Perl's rename), GNU time for peak memory, python3 for the table, strace
# for the system calls per file.
bench_pkgs=""
# Shipping: the zip of make dist, and man to check nomvane-cli's manual page;
# lintian for make deb's package, and the shells whose completions are
# tested.
ship_pkgs="zip man-db lintian bash-completion zsh"

list="" cli=""
for what in "$@"; do
  case "$what" in
    --list) list=1 ;;
    cli) cli=1 ;;
    bench) bench_pkgs="hyperfine mmv rename time python3 strace" ;;
    *) echo "bootstrap: unknown set '$what' (known: cli, bench; --list)" >&2; exit 2 ;;
  esac
done
wanted="$cli_pkgs $bench_pkgs"
if [ -z "$cli" ]; then
  wanted="$wanted $native_pkgs $onig_pkgs $fuzz_pkgs $cross_pkgs $onig_cross_pkgs $lint_pkgs $run_pkgs $ship_pkgs"
fi
if [ -n "$list" ]; then
  printf '%s\n' $wanted | sort -u
  exit 0
fi

missing=()
for p in $(printf '%s\n' $wanted | sort -u); do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "bootstrap: installing ${missing[*]}"
  # wine32 is an i386 package.
  if [ -z "$cli" ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
  fi
  # Another apt run may hold the package lock: it is waited for.
  apt_get="$(dirname "$0")/apt-get-waiting.sh"
  $SUDO "$apt_get" update -qq
  $SUDO env DEBIAN_FRONTEND=noninteractive "$apt_get" install -y -qq --no-install-recommends "${missing[@]}"
fi

# The Japanese locale makes Wine's ANSI code page 932 (and the tests hear
# the command line in Japanese).
[ -z "$cli" ] || exit 0
if ! locale -a 2>/dev/null | grep -qiE '^ja_JP\.utf-?8$'; then
  echo "bootstrap: generating ja_JP.UTF-8"
  if ! grep -qE '^ja_JP.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    echo "ja_JP.UTF-8 UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
  fi
  $SUDO locale-gen >/dev/null
fi
