// The rename journal: the new full paths of the files renamed so far in the
// running pass, one a line, in "_____tmp_____" in the temporary directory.
// It keeps a file that the live listing meets again under its new name
// from being renamed a second time.
#pragma once

#include <string>
#include <unordered_set>
#include <utility>

#include "CString.h"
#include "File.h"

constexpr const char* kJournalName = "_____tmp_____";
constexpr unsigned kSystemPathBuffer = 260;

// The journal's path: the temporary directory exactly as the system reports
// it (ending in a separator), a separator and the name. False when the
// system reports no temporary directory that fits the path buffer.
bool JournalPath(CString& path);
// The journal's path in the temporary directory `tempDir`, as reported.
CString JournalPathIn(const CString& tempDir);

// True when the journal lists `fullPath` as a whole line, read from its
// start. Creates the journal empty when it is missing; one that cannot be
// opened lists nothing.
bool JournalContains(const char* journal, const CString& fullPath);

// Appends `fullPath` as a line; a journal that cannot be written is passed
// over in silence.
void JournalAppend(const char* journal, const CString& fullPath);

// The journal of one running pass, answering every lookup as
// JournalContains would at that moment, without reading the file again for
// every file. It holds the lines it read and the lines the pass appended,
// together with the state (CFileState) of the file they belong to; before
// each lookup the file's state is asked again, and when anything else
// changed, removed or replaced the journal meanwhile, it is read anew from
// its start (created empty when missing, as a lookup does).
// A line that the pass could not write (the journal could not be opened or
// written: a full disk, another program holding it) still protects its file
// for the rest of the pass, from memory: without it the listing would meet
// the renamed file again and rename it a second time.
class CJournal {
 public:
  explicit CJournal(CString path) : m_path(std::move(path)) {}

  const CString& Path() const { return m_path; }
  bool Contains(const CString& fullPath);
  void Append(const CString& fullPath);

 private:
  void Reload();
  // Whether a line written at the file's end now starts a line of its own
  // for a reader: the file is empty or ends in a line feed (and, in the
  // Windows text mode, holds no Ctrl-Z, after which reading stops).
  bool AppendsReadBack() const;

  CString m_path;
  std::unordered_set<std::string> m_lines;
  std::unordered_set<std::string> m_unwritten;  // appended, not written
  CFileState m_state;
  bool m_valid = false;        // m_lines is what the file in m_state holds
  bool m_appendsReadBack = false;
};
