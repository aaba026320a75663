#!/usr/bin/env bash
# The demo: a sample folder, one pass of Nomvane driven on a virtual
# display, and screenshots of the main window before the pass and of the
# result box, saved into docs/.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
build="$NOMVANE_ROOT/build/windows"
exe="$build/app/nomvane.exe"
driver="$build/tests/e2e/nv_demo_driver.exe"
for f in "$exe" "$driver"; do
  [ -f "$f" ] || { echo "demo: $f is missing; run make demo" >&2; exit 1; }
done

work="$NOMVANE_ROOT/build/demo"
rm -rf "$work"
mkdir -p "$work/sample" "$work/handshake"
sample="$work/sample"
# Names as Windows shows them in code page 932; stored here in UTF-8.
for name in IMG_0001.jpg IMG_0002.jpg IMG_0003.jpg 旅行_IMG_表.jpg メモ.txt; do
  echo "$name" >"$sample/$name"
done
mkdir "$sample/IMG_old"

echo "Before the pass ($sample):"
ls -1 "$sample" | sed 's/^/  /'

nomvane_wine_prefix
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
  /usr/bin/convert "$work/full-$name.png" -crop "$geometry" +repage "$out"
  touch "$work/handshake/$name.done"
}

run_demo() {
  wine "$driver" "$(winpath "$exe")" "$(winpath "$sample")" "$(winpath "$work/handshake")" \
    >"$work/driver.out" 2>"$work/driver.err" </dev/null &
  local pid=$!
  mkdir -p "$NOMVANE_ROOT/docs"
  shoot main "$NOMVANE_ROOT/docs/main-window.png" && shoot result "$NOMVANE_ROOT/docs/result-box.png"
  wait $pid
}
export -f run_demo shoot winpath
export work exe driver sample NOMVANE_ROOT
env -u DISPLAY "$NOMVANE_ROOT/scripts/with-display.sh" bash -c run_demo

echo "Result box:"
tr -d '\r' <"$work/driver.out" | iconv -f CP932 -t UTF-8 | sed 's/^/  /'
echo "After the pass:"
ls -1 "$sample" | sed 's/^/  /'
echo "Screenshots: docs/main-window.png, docs/result-box.png"
