#!/usr/bin/env bash
# One pass over folders of IMG_nnnnnn.JPG files, "IMG" -> "photo", every
# occurrence, timed as a whole process: Nomvane beside other renamers and
# beside C programs that make the same calls, each timed on a folder made
# anew for every run, side by side in one hyperfine run per size. Natively
# (the bench preset) and under Wine (the windows preset, in the project's
# Wine prefix). Writes hyperfine's JSON and the peak memory of each program
# to build/bench-results/ and the table to bench/README.md.
#
#   bench/run.sh                      # or: make bench
#   SIZES="1000 10000" WINE_SIZES="1000 3000" bench/run.sh
#   WINE_SIZES="" bench/run.sh        # natively only
#
# SIZES, WINE_SIZES: the folder sizes (default 1000 10000 100000, and
# 1000 3000 under Wine, where every lookup of a missing name scans the
# folder, so any renamer is quadratic there). PASS_LIMIT: seconds one pass
# may take in the trial run before the timing; a program slower than that
# is left out at that size and the table says so. RUNS, WINE_RUNS: timed
# runs per program and size (default 10 and 5). COUNT_SIZE, WINE_COUNT_SIZE:
# the folder sizes at which the system calls are counted (default 10000
# natively, 1000 under Wine; empty: not counted).
# AFTER_SIZE: the size of the pass after which --history and --undo are
# timed (default 100000; empty: not timed), AFTER_RUNS times (default 3).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

# The program that runs Nomvane's pass, relative to the build directory
# (build/bench natively, build/windows with .exe under Wine), and what
# follows DIR SEARCH REPLACEMENT on its command line: the command line, as a
# user runs it. Beside it, the engine alone (bench/nv_pass_run), with the
# rename history and without, shows what the history costs.
PASS="cli/nomvane-cli --all --quiet"
ENGINE="bench/nv_pass_run"

SIZES=${SIZES-"1000 10000 100000"}
WINE_SIZES=${WINE_SIZES-"1000 3000"}
PASS_LIMIT=${PASS_LIMIT:-120}
RUNS=${RUNS:-10}
WINE_RUNS=${WINE_RUNS:-5}
COUNT_SIZE=${COUNT_SIZE-10000}
WINE_COUNT_SIZE=${WINE_COUNT_SIZE-1000}
AFTER_SIZE=${AFTER_SIZE-100000}
AFTER_RUNS=${AFTER_RUNS:-3}
JOBS=${JOBS:-$(nproc)}

pass_program=${PASS%% *}
pass_options=${PASS#"$pass_program"}
pass_target=$(basename "$pass_program")
results=build/bench-results
work=$root/build/bench-work

# Natively only, the command line's packages and the benchmark's tools.
if [ -n "$WINE_SIZES" ]; then
  scripts/bootstrap.sh bench
else
  scripts/bootstrap.sh cli bench
fi

# The benchmark's programs need no tests (nor GoogleTest).
cmake --preset bench -DNOMVANE_TESTS=OFF >/dev/null
cmake --build --preset bench -j "$JOBS" --target "$pass_target" nv_pass_run nv_peer_bare nv_peer_work
if [ -n "$WINE_SIZES" ]; then
  cmake --preset windows >/dev/null
  cmake --build --preset windows -j "$JOBS" --target "$pass_target" nv_pass_run nv_peer_bare nv_peer_work
fi

rm -rf "$results" "$work"
mkdir -p "$results" "$work/tmp" "$work/state"
# Nomvane's journal and the per-file program's go to a temporary directory
# of the benchmark's own, on the same file system as the folders.
export TMPDIR=$work/tmp
# Nomvane's rename history (natively) too; under Wine it goes to the
# prefix's local application data folder.
export XDG_STATE_HOME=$work/state

{
  echo "date: $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "commit: $(git describe --always --dirty 2>/dev/null || echo unknown)"
  echo "cpu: $(lscpu | sed -n 's/^Model name: *//p' | head -n 1)"
  echo "nproc: $(nproc)"
  echo "kernel: $(uname -sr)"
  echo "file system: $(df -T "$work" | awk 'NR == 2 { print $2 }')"
  echo "hyperfine: $(hyperfine --version)"
  echo "gcc: $(gcc -dumpfullversion)"
  [ -z "$WINE_SIZES" ] || echo "mingw: $(i686-w64-mingw32-gcc-posix -dumpfullversion)"
  echo "rename: $(rename --version | head -n 1)"
  echo "mmv: $(dpkg-query -W -f='${Version}' mmv)"
  [ -z "$WINE_SIZES" ] || echo "wine: $(wine --version 2>/dev/null)"
  echo "pass: $PASS"
  echo "pass limit: $PASS_LIMIT"
  echo "strace: $(strace -V | head -n 1)"
} >"$results/meta.txt"

# Every program renames every file once: afterwards the folder holds N
# files named photo_*.JPG and none with IMG.
check_folder() {
  local dir=$1 n=$2 renamed left
  renamed=$(find "$dir" -maxdepth 1 -type f -name 'photo_*.JPG' | wc -l)
  left=$(find "$dir" -maxdepth 1 -name '*IMG*' | wc -l)
  [ "$renamed" -eq "$n" ] && [ "$left" -eq 0 ]
}

# bench_size KIND N RUNS NAME COMMAND...: for each program a trial run on a
# fresh folder (its peak memory, and whether it does the job within
# PASS_LIMIT), then one hyperfine run over the programs that did.
bench_size() {
  local kind=$1 n=$2 runs=$3 dir=$4
  shift 4
  local base=$results/$kind-$n args=() name command rc
  : >"$base.rss"
  : >"$base.skipped"
  while [ $# -gt 0 ]; do
    name=$1 command=$2
    shift 2
    bench/make-folder.sh "$dir" "$n"
    echo "== $kind, $n files: trial run of $name"
    rc=0
    /usr/bin/time -f %M -o "$base.time" timeout -k 5 "$PASS_LIMIT" sh -c "$command" >/dev/null </dev/null || rc=$?
    if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
      printf '%s\tone pass took over %s s\n' "$name" "$PASS_LIMIT" >>"$base.skipped"
      continue
    fi
    if [ "$rc" -ne 0 ] || ! check_folder "$dir" "$n"; then
      printf '%s\tdid not rename every file (status %s)\n' "$name" "$rc" >>"$base.skipped"
      continue
    fi
    printf '%s\t%s\n' "$name" "$(tail -n 1 "$base.time")" >>"$base.rss"
    args+=(-n "$name" "$command")
  done
  rm -f "$base.time"
  [ "${#args[@]}" -gt 0 ] || return 0
  local hyperfine=(hyperfine --style basic --runs "$runs" --prepare "bench/make-folder.sh $dir $n"
    --export-json "$base.json" "${args[@]}")
  printf '%s\0' "${hyperfine[@]}" >"$base.cmd"
  "${hyperfine[@]}" </dev/null | tee "$base.log"
}

# count_calls KIND N NAME COMMAND...: the system calls of each program over
# one pass on a fresh folder of N files, whole process and every child
# (strace -f -c). Natively all calls; under Wine the two that stand for
# Wine's costs: writev (every request to the Wine server is one) and
# getdents64 (every read of a directory; Wine scans the folder for every
# lookup of a name that does not exist). Under Wine the prefix must be warm
# (its services started before, outside the count). Writes KIND-N.calls:
# NAME, the number of files renamed, then "call=count" pairs, by count.
count_calls() {
  local kind=$1 n=$2 dir=$3
  shift 3
  local out=$results/$kind-$n.calls filter=() name command trace
  [ "$kind" = native ] || filter=(-e trace=writev,getdents64)
  : >"$out"
  while [ $# -gt 0 ]; do
    name=$1 command=$2
    shift 2
    bench/make-folder.sh "$dir" "$n"
    trace=$results/$kind-$n.strace
    echo "== $kind, $n files: system calls of $name"
    if ! timeout -k 5 "$PASS_LIMIT" strace -f -c -S calls "${filter[@]}" -o "$trace" sh -c "$command" \
        >/dev/null </dev/null || ! check_folder "$dir" "$n"; then
      printf '%s\t-\n' "$name" >>"$out"
      continue
    fi
    # strace's summary: calls is the fourth column, the call's name the last.
    awk -v name="$name" -v n="$n" 'BEGIN { printf "%s\t%s", name, n }
      $NF != "syscall" && $NF != "total" && $4 ~ /^[0-9]+$/ { printf "\t%s=%s", $NF, $4 }
      END { printf "\n" }' "$trace" >>"$out"
  done
  rm -f "$results/$kind-$n.strace"
}

# Perl's rename takes the names as arguments while they fit the kernel's
# limit (14 bytes a name, its end and a pointer to it: 23 bytes); past that
# (100,000 names) it reads them from its standard input instead.
rename_command() {
  local n=$1
  if [ $((n * 23)) -lt $(($(getconf ARG_MAX) - 65536)) ]; then
    echo "rename 's/IMG/photo/g' *"
  else
    echo "printf '%s\n' * | rename 's/IMG/photo/g'"
  fi
}

for n in $SIZES; do
  dir=build/bench-work/native-$n
  bin=build/bench
  bench_size native "$n" "$RUNS" "$dir" \
    "C: bare rename loop" "$bin/bench/nv_peer_bare $dir IMG photo" \
    "mmv" "cd $dir && mmv '*IMG*' '#1photo#2'" \
    "Perl rename" "cd $dir && $(rename_command "$n")" \
    "C: per-file work" "$bin/bench/nv_peer_work $dir IMG photo" \
    "C: per-file work, journal re-read" "$bin/bench/nv_peer_work --reread $dir IMG photo" \
    "Nomvane ($pass_target)" "$bin/$pass_program $dir IMG photo$pass_options" \
    "Nomvane engine (nv_pass_run)" "$bin/$ENGINE $dir IMG photo --all" \
    "Nomvane engine, no history" "$bin/$ENGINE $dir IMG photo --all --no-history"
done

if [ -n "$COUNT_SIZE" ]; then
  n=$COUNT_SIZE
  dir=build/bench-work/native-count
  bin=build/bench
  count_calls native "$n" "$dir" \
    "C: bare rename loop" "$bin/bench/nv_peer_bare $dir IMG photo" \
    "mmv" "cd $dir && mmv '*IMG*' '#1photo#2'" \
    "Perl rename" "cd $dir && $(rename_command "$n")" \
    "C: per-file work" "$bin/bench/nv_peer_work $dir IMG photo" \
    "Nomvane ($pass_target)" "$bin/$pass_program $dir IMG photo$pass_options" \
    "Nomvane engine (nv_pass_run)" "$bin/$ENGINE $dir IMG photo --all" \
    "Nomvane engine, no history" "$bin/$ENGINE $dir IMG photo --all --no-history"
fi

# The history's own commands after a big pass: --history lists the passes,
# --undo reverses the last one (each run on a folder made anew and passed
# over first, outside the timing).
if [ -n "$AFTER_SIZE" ]; then
  n=$AFTER_SIZE
  dir=build/bench-work/after-$n
  cli=build/bench/$pass_program
  base=$results/after-$n
  # The history holds that one pass only: every prepare starts it anew, so
  # that --history and --undo meet one pass of N renames, not the passes of
  # the runs before.
  after_prepare="rm -rf $XDG_STATE_HOME/nomvane && bench/make-folder.sh $dir $n && $cli $dir IMG photo$pass_options >/dev/null"
  hyperfine=(hyperfine --style basic --runs "$AFTER_RUNS" --prepare "$after_prepare" --export-json "$base.json"
    -n "nomvane-cli --history" "$cli --history"
    -n "nomvane-cli --undo" "$cli --undo --quiet $dir")
  printf '%s\0' "${hyperfine[@]}" >"$base.cmd"
  "${hyperfine[@]}" </dev/null | tee "$base.log"
fi

if [ -n "$WINE_SIZES" ]; then
  . scripts/wine-env.sh
  nomvane_wine_prefix
  # Console programs need no display. The prefix's server stays up between
  # the runs (a cold one adds its start to the first run after every gap)
  # and is stopped at the end; a server that was already running (status 2)
  # is left as it is.
  if wineserver -p30 2>/dev/null; then
    trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
  fi
  for n in $WINE_SIZES; do
    dir=build/bench-work/wine-$n
    windir="Z:$(printf '%s' "$root/$dir" | tr / '\\')"
    bin=build/windows
    bench_size wine "$n" "$WINE_RUNS" "$dir" \
      "C: bare MoveFileA loop" "wine $bin/bench/nv_peer_bare.exe '$windir' IMG photo" \
      "C: per-file work" "wine $bin/bench/nv_peer_work.exe '$windir' IMG photo" \
      "C: per-file work, journal re-read" "wine $bin/bench/nv_peer_work.exe --reread '$windir' IMG photo" \
      "Nomvane ($pass_target.exe)" "wine $bin/$pass_program.exe '$windir' IMG photo$pass_options" \
      "Nomvane engine (nv_pass_run.exe)" "wine $bin/$ENGINE.exe '$windir' IMG photo --all" \
      "Nomvane engine, no history" "wine $bin/$ENGINE.exe '$windir' IMG photo --all --no-history"
  done
  if [ -n "$WINE_COUNT_SIZE" ]; then
    n=$WINE_COUNT_SIZE
    dir=build/bench-work/wine-count
    windir="Z:$(printf '%s' "$root/$dir" | tr / '\\')"
    bin=build/windows
    # Warm: the prefix's services start here, outside the count.
    wine "$bin/bench/nv_peer_bare.exe" >/dev/null 2>&1 </dev/null || true
    count_calls wine "$n" "$dir" \
      "C: bare MoveFileA loop" "wine $bin/bench/nv_peer_bare.exe '$windir' IMG photo" \
      "C: per-file work" "wine $bin/bench/nv_peer_work.exe '$windir' IMG photo" \
      "Nomvane ($pass_target.exe)" "wine $bin/$pass_program.exe '$windir' IMG photo$pass_options" \
      "Nomvane engine (nv_pass_run.exe)" "wine $bin/$ENGINE.exe '$windir' IMG photo --all" \
      "Nomvane engine, no history" "wine $bin/$ENGINE.exe '$windir' IMG photo --all --no-history"
  fi
fi

rm -rf "$work"
python3 bench/table.py "$results" bench/README.md
echo "bench: table written to bench/README.md"
