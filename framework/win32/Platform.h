// What differs by platform in building paths and reading text files: Windows.
#pragma once

// The separator used wherever a full path is built from a directory and a name.
constexpr char kPathSeparator = '\\';
// Whether a CR before a line's LF belongs to the line end: it does, a line
// ends in CR LF (no name holds a CR).
constexpr bool kTextModeStripsCR = true;
