#!/usr/bin/env bash
# The demo: a sample folder, one pass of Nomvane driven on a virtual
# display, and screenshots of the main window before the pass and of the
# result box, saved under build/demo/.
#
# Usage: demo.sh [--docs]
#   --docs  also copies the two screenshots into docs/ (make docs); nothing
#           else ever writes there.
# NOMVANE_DEMO_DIR names another working directory (the clean-checkout test).
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
docs=false
case "${1:-}" in
  --docs) docs=true ;;
  "") ;;
  *) echo "usage: demo.sh [--docs]" >&2; exit 2 ;;
esac
build="$NOMVANE_ROOT/build/windows"
exe="$build/app/nomvane.exe"
driver="$build/tests/e2e/nv_demo_driver.exe"
for f in "$exe" "$driver"; do
  [ -f "$f" ] || { echo "demo: $f is missing; run make demo" >&2; exit 1; }
done

work="${NOMVANE_DEMO_DIR:-$NOMVANE_ROOT/build/demo}"
rm -rf "$work"
mkdir -p "$work/handshake"

# The sample folder sits in the prefix's public Pictures folder, so that the
# window shows the same folder on every machine. (The user's own Pictures
# in a Wine prefix is a link to the Unix home directory.)
nomvane_wine_prefix
sample="$WINEPREFIX/drive_c/users/Public/Pictures/旅行"
sample_win='C:\users\Public\Pictures\旅行'
rm -rf "$sample"
mkdir -p "$sample"
# Names as Windows shows them in code page 932; stored here in UTF-8.
for name in IMG_0001.jpg IMG_0002.jpg IMG_0003.jpg 旅行_IMG_表.jpg メモ.txt; do
  echo "$name" >"$sample/$name"
done
mkdir "$sample/IMG_old"

echo "Before the pass ($sample_win):"
ls -1 "$sample" | sed 's/^/  /'

winpath() { echo "Z:${1//\//\\}"; }

# The screenshots, taken when the driver hands over a rectangle.
shoot() {
  local name=$1 out=$2
  for _ in $(seq 1 600); do
    [ -f "$work/handshake/$name.rect" ] && break
    sleep 0.1
  done
  [ -f "$work/handshake/$name.rect" ] || { echo "demo: no $name window" >&2; return 1; }
  local geometry
  geometry=$(tr -d '\r\n' <"$work/handshake/$name.rect")
  import -display "$DISPLAY" -window root "$work/full-$name.png"
  # Without time stamps: the same picture gives the same file.
  /usr/bin/convert "$work/full-$name.png" -crop "$geometry" +repage -define png:exclude-chunks=date,time "$out"
  touch "$work/handshake/$name.done"
}

run_demo() {
  wine "$driver" "$(winpath "$exe")" "$sample_win" "$(winpath "$work/handshake")" \
    >"$work/driver.out" 2>"$work/driver.err" </dev/null &
  local pid=$!
  shoot main "$work/main-window.png" && shoot result "$work/result-box.png"
  wait $pid
}
export -f run_demo shoot winpath
export work exe driver sample_win
env -u DISPLAY "$NOMVANE_ROOT/scripts/with-display.sh" bash -c run_demo

echo "Result box:"
tr -d '\r' <"$work/driver.out" | iconv -f CP932 -t UTF-8 | sed 's/^/  /'
echo "After the pass:"
ls -1 "$sample" | sed 's/^/  /'
if $docs; then
  cp "$work/main-window.png" "$work/result-box.png" "$NOMVANE_ROOT/docs/"
  echo "Screenshots: docs/main-window.png, docs/result-box.png (commit them)"
else
  echo "Screenshots: ${work#"$NOMVANE_ROOT"/}/main-window.png, ${work#"$NOMVANE_ROOT"/}/result-box.png"
fi
