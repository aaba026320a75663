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
#include "TextFile.h"

constexpr const char* kJournalName = "_____tmp_____";
constexpr unsigned kSystemPathBuffer = 260;

// The journal's path: the temporary directory exactly as the system reports
// it (ending in a separator), a separator and the name. False when the
// system reports no temporary directory that fits the path buffer.
bool JournalPath(CString& path);
// The journal's path in the temporary directory `tempDir`, as reported.
CString JournalPathIn(const CString& tempDir);
// Where a pass places its journal: JournalPath, and false also when the
// temporary directory is the process's current directory, compared as the
// system reports both texts.
bool PlaceJournal(CString& journal);

// The journal of one running pass. A lookup answers whether the journal
// lists `fullPath` as a whole line, as reading it from its start at that
// moment would (a missing journal created empty, one that cannot be opened
// listing nothing), without reading the file again for every file. It
// holds the lines it read and the lines the pass appended, together with
// the state (CFileState) of the file they belong to, and keeps the journal
// open for appending from the first append to the end (POSIX).
//
// What it asks of the system: a lookup asks for the journal's state under
// its path (one call), and reads the file anew from its start when anything
// else changed, removed or replaced it meanwhile (created empty when
// missing, as a lookup does). An append asks for the state under the path
// before it writes (the open file is that file only while the path still
// names it) and for the open file's state after it (one call each beside
// the write), so that the size tells that nothing but its own line came in
// between. On Windows the journal is opened and let go for every line
// instead: a file held open is not another program's to open alone, and
// its removal would wait for the pass.
// A lookup right after an append, or after a lookup that found its file
// listed, takes the state that call saw: the pass calls nothing else in
// between (its listing advances, nothing else of it runs), so anything
// another program does meanwhile it could as well have done just after the
// lookup, and the next check sees it.
//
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
  // Lets go of the journal (before it is removed at the pass's end).
  void Close() { m_append.Close(); }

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
  CTextFile m_append;          // open for appending, or closed
  CFileState m_appendOpened;   // the file it was opened on
  bool m_valid = false;        // m_lines is what the file in m_state holds
  bool m_appendsReadBack = false;
  bool m_fresh = false;        // m_state was seen by the append just made
};
