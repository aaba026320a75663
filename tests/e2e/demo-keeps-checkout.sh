#!/usr/bin/env bash
# A newcomer's first `make run` without a display runs the demo; afterwards
# the checkout must be as it was: the screenshots go under build/, and only
# `make docs` writes into docs/. Runs the demo that way, into a scratch
# directory, and compares the contents of every tracked file and the list
# of untracked files before and after, so edits of the developer's own that
# are not committed yet change nothing here.
#
# Usage: demo-keeps-checkout.sh <scratch directory>
set -u
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
scratch=${1:?usage: demo-keeps-checkout.sh <scratch directory>}

if [ ! -e "$root/.git" ] || ! command -v git >/dev/null; then
  echo "not a git checkout: nothing to compare against"
  exit 77
fi
snapshot() {
  (
    cd "$root" || exit 1
    # Without optional locks, so that a git command of the developer's at
    # the same moment is not refused the index.
    git --no-optional-locks status --porcelain=v1 --untracked-files=all || exit 1
    git ls-files -z | xargs -0 sha1sum 2>/dev/null
    true
  )
}
before=$(snapshot) || { echo "git cannot read the checkout at $root"; exit 1; }

env -u DISPLAY NOMVANE_DEMO_DIR="$scratch" "$root/scripts/run.sh" || { echo "the demo failed"; exit 1; }
for picture in main-window.png result-box.png; do
  [ -s "$scratch/$picture" ] || { echo "the demo saved no $scratch/$picture"; exit 1; }
done

after=$(snapshot) || { echo "git cannot read the checkout at $root"; exit 1; }
if [ "$before" != "$after" ]; then
  echo "the demo changed the checkout (< before, > after):"
  diff <(echo "$before") <(echo "$after")
  exit 1
fi
echo "the demo left the checkout as it was"
