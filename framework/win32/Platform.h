// What differs by platform in building paths and reading text files: Windows.
#pragma once

// The separator used wherever a full path is built from a directory and a name.
constexpr char kPathSeparator = '\\';
// Whether a byte separates the parts of a path: Windows takes a slash for
// one too.
constexpr bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }
// The Windows build, which the tests run under Wine.
constexpr bool kWindowsBuild = true;
// Names are matched without regard to letter case (by Windows, and by Wine).
constexpr bool kNamesIgnoreCase = true;
// Whether a CR before a line's LF belongs to the line end: it does, a line
// ends in CR LF (no name holds a CR).
constexpr bool kTextModeStripsCR = true;
// A line end as the text mode writes it.
constexpr char kTextLineEnd[] = "\r\n";
// Whether the text mode's reading stops at a Ctrl-Z (0x1A): it does.
constexpr bool kTextReadingStopsAtCtrlZ = true;
