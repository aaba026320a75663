#!/usr/bin/env bash
# Runs one libFuzzer target for a bounded time:
#   fuzz-run.sh <target binary> <name> <longest input>
# from the checked-in seeds in tests/fuzz/corpus/<name> and the corpus it has
# grown before in ./corpus/<name>. New inputs go to ./corpus/<name> and crash
# or mismatch files to ./artifacts/<name>/, both under the build directory
# (the test's working directory), never into the sources. Runs for
# $NOMVANE_FUZZ_SECONDS seconds (30 unless set); fails when the target finds
# a crash, a mismatch or an input that does not end in time.
set -euo pipefail

binary=$1 name=$2 maxLength=$3
seconds=${NOMVANE_FUZZ_SECONDS:-30}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
seeds=$source_dir/tests/fuzz/corpus/$name
dict=$source_dir/tests/fuzz/$name.dict

mkdir -p "corpus/$name" "artifacts/$name" "tmp/$name"
# The journal target's file goes here too: a crash leaves it behind.
export TMPDIR=$PWD/tmp/$name
args=(-max_total_time="$seconds" -max_len="$maxLength" -timeout=10 -rss_limit_mb=2048
      -artifact_prefix="artifacts/$name/" -print_final_stats=1)
if [ -f "$dict" ]; then args+=(-dict="$dict"); fi
echo "fuzz-run: $name for $seconds s; artifacts in $PWD/artifacts/$name/"
exec "$binary" "${args[@]}" "corpus/$name" "$seeds"
