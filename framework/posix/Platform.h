// What differs by platform in building paths and reading text files: POSIX.
#pragma once

// The separator used wherever a full path is built from a directory and a name.
constexpr char kPathSeparator = '/';
// Whether a byte separates the parts of a path.
constexpr bool IsPathSeparator(char c) { return c == '/'; }
// Not the Windows build.
constexpr bool kWindowsBuild = false;
// Names are matched byte for byte: letter case counts.
constexpr bool kNamesIgnoreCase = false;
// Whether a CR before a line's LF belongs to the line end. Not here: a line
// ends at its LF alone, and a CR before it is part of the line, as a name
// may hold one.
constexpr bool kTextModeStripsCR = false;
// A line end as a text file is written: the LF alone.
constexpr char kTextLineEnd[] = "\n";
// Whether reading a text file stops at a Ctrl-Z (0x1A): it does not.
constexpr bool kTextReadingStopsAtCtrlZ = false;
