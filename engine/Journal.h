// The rename journal: the new full paths of the files renamed so far in the
// running pass, one a line, in "_____tmp_____" in the temporary directory.
// It keeps a file that the live listing meets again under its new name
// from being renamed a second time.
#pragma once

#include "CString.h"

constexpr const char* kJournalName = "_____tmp_____";
constexpr unsigned kSystemPathBuffer = 260;

// The journal's path: the temporary directory exactly as the system reports
// it (ending in a separator), a separator and the name. False when the
// system reports no temporary directory that fits the path buffer.
bool JournalPath(CString& path);
// The journal's path in the temporary directory `tempDir`, as reported.
CString JournalPathIn(const CString& tempDir);

// True when the journal lists `fullPath` as a whole line. Creates the
// journal empty when it is missing; one that cannot be opened lists nothing.
bool JournalContains(const char* journal, const CString& fullPath);

// Appends `fullPath` as a line; a journal that cannot be written is passed
// over in silence.
void JournalAppend(const char* journal, const CString& fullPath);
