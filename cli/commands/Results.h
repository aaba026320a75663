// What a command writes at its end, the same for a folder's pass and a
// tree's run: the counts, the version block, and a file error's kind.
#pragma once

#include <cstdint>

#include "FileException.h"
#include "Output.h"
#include "Terminal.h"

// The counts of files renamed and not renamed: in English both labels in
// one field; in Japanese the window's result text; with --json the totals'
// line.
void WriteCounts(COutput& output, CTerminal& terminal, bool json, int32_t renamed, int32_t failed);

// --version: the version block's values, as the window's About box and the
// executable's version resource have them.
void WriteVersion(COutput& output);

// The kind of a file error that ended the pass, and the line's end: in
// Japanese the window's own text, in English the command line's.
void WriteFileErrorKind(COutput& output, const CFileException& error);
