// The program's version and names, in one place: the version block, the
// main window's caption and the About box's first line are built from them.
// A new version changes every value that spells it: the binary and text
// forms, the title and the About line.
#pragma once

#define NOMVANE_VERSION_BINARY 0, 0, 2, 0
#define NOMVANE_VERSION_TEXT "0, 0, 2, 0"
#define NOMVANE_TITLE "Nomvane Ver 0.02"
#define NOMVANE_ABOUT_LINE "Nomvane Version 0.02"

#define NOMVANE_FILE_NAME "nomvane.exe"
#define NOMVANE_CLI_FILE_NAME "nomvane-cli.exe"
#define NOMVANE_CLI_DESCRIPTION "Nomvane コマンドライン版"
#define NOMVANE_MAKER "zelk"
#define NOMVANE_NOTICE "(C) 2026 zelk"
#define NOMVANE_COMMENTS "ファイル名の一括置換ツール"
