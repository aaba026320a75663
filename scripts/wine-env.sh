# Sourced by the scripts that start Wine: the project's own prefix and the
# environment that every Wine process of the project gets.
NOMVANE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export WINEPREFIX="${NOMVANE_WINEPREFIX:-$NOMVANE_ROOT/build/wineprefix}"
export WINEARCH=win32
export WINEDEBUG=-all
# No Mono or Gecko prompts, no desktop menu entries, and no help viewer
# (winhlp32 would wait forever on its own question box for a missing file).
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winhlp32.exe=d"
# The Japanese locale makes the ANSI code page 932 (NOMVANE_WINE_LOCALE
# chooses another for a test of another system's code page).
export LC_ALL=${NOMVANE_WINE_LOCALE:-ja_JP.UTF-8}

# Creates the prefix once; concurrent callers wait for the first one.
nomvane_wine_prefix() {
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/.nomvane-ready" ]; then
      rm -rf "$WINEPREFIX"
      wineboot -i >/dev/null 2>&1 </dev/null
      # Wine draws captions itself and closes windows at once without a
      # window manager; dialogs ask for "ＭＳ Ｐゴシック", mapped to a
      # metric-compatible free face. The .reg file is UTF-16, as regedit
      # expects, so the Japanese names arrive intact.
      local reg="$WINEPREFIX/nomvane-prefix.reg"
      { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE "$NOMVANE_ROOT/scripts/wine-prefix.reg"; } >"$reg"
      wine regedit /S "$reg" >/dev/null 2>&1 </dev/null
      mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
      cp -f /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
      wineserver -w
      touch "$WINEPREFIX/.nomvane-ready"
    fi
  ) 9>"$WINEPREFIX.lock"
}
