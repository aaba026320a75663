#!/bin/sh
# make-folder.sh DIR N: DIR made anew, holding N empty files IMG_000001.JPG
# .. IMG_nnnnnn.JPG; hyperfine's --prepare for every timed pass.
set -eu
dir=$1 n=$2
rm -rf "$dir"
mkdir -p "$dir"
cd "$dir"
seq -f 'IMG_%06g.JPG' 1 "$n" | xargs touch
