// What differs by platform in building paths and reading text files: POSIX.
#pragma once

// The separator used wherever a full path is built from a directory and a name.
constexpr char kPathSeparator = '/';
// Whether a CR before a line's LF belongs to the line end. Not here: a line
// ends at its LF alone, and a CR before it is part of the line, as a name
// may hold one.
constexpr bool kTextModeStripsCR = false;
