// The journal read and written literally, call by call: opened and read
// from its start for every lookup, opened for every line appended. The
// reference pass and the differential test hold the engine's CJournal to
// what these do; the shipped passes use CJournal alone.
#pragma once

#include "CString.h"

// True when the journal lists `fullPath` as a whole line, read from its
// start. Creates the journal empty when it is missing; one that cannot be
// opened lists nothing.
bool JournalContains(const char* journal, const CString& fullPath);

// Appends `fullPath` as a line; a journal that cannot be written is passed
// over in silence.
void JournalAppend(const char* journal, const CString& fullPath);
