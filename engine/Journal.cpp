#include "Journal.h"

#include <cstdio>
#include <cstring>

#include "Platform.h"
#include "System.h"
#include "TextFile.h"

namespace {

// The temporary directory as the system reports it, when it fits the path
// buffer.
bool TempDirectory(CString& temp) {
  char buffer[kSystemPathBuffer];
  const unsigned length = QueryTempPath(buffer, kSystemPathBuffer);
  if (length == 0 || length >= kSystemPathBuffer) return false;
  temp = CString(buffer, static_cast<int>(length));
  return true;
}

}  // namespace

bool JournalPath(CString& path) {
  CString temp;
  if (!TempDirectory(temp)) return false;
  path = JournalPathIn(temp);
  return true;
}

CString JournalPathIn(const CString& tempDir) { return tempDir + kPathSeparator + kJournalName; }

bool PlaceJournal(CString& journal) {
  CString temp;
  if (!TempDirectory(temp)) return false;
  char buffer[kSystemPathBuffer];
  const unsigned currentLength = QueryCurrentDirectory(buffer, kSystemPathBuffer);
  if (currentLength > 0 && currentLength < kSystemPathBuffer && CString(buffer, static_cast<int>(currentLength)) == temp) {
    return false;
  }
  journal = JournalPathIn(temp);
  return true;
}

bool CJournal::Contains(const CString& fullPath) {
  if (!m_fresh) {
    CFileState now;
    if (!m_valid || !CFile::GetState(m_path, now) || now != m_state) Reload();
  }
  const bool listed = m_lines.count(fullPath.str()) != 0 || m_unwritten.count(fullPath.str()) != 0;
  // A listed file is passed over, and the pass's next call is the next
  // lookup; anything else of the pass runs before the next call otherwise.
  m_fresh = listed && m_valid;
  return listed;
}

void CJournal::Reload() {
  m_lines.clear();
  m_valid = false;
  // Whatever is under the path now is read; the open file may be another.
  m_append.Close();
  CTextFile file;
  // Opening creates a missing journal, as every lookup does.
  if (!file.OpenForReading(m_path)) return;
  const CFileState before = file.OpenedState();
  CFileState after;
  CString line;
  while (file.ReadLine(line)) m_lines.insert(line.str());
  // Lines read while something else wrote belong to no one state.
  if (!file.GetState(after) || after != before) return;
  file.Close();
  m_state = before;
  m_appendsReadBack = AppendsReadBack();
  m_valid = true;
}

bool CJournal::AppendsReadBack() const {
  std::FILE* raw = std::fopen(m_path, "rb");
  if (!raw) return false;
  bool clean = true;
  int last = '\n';
  char chunk[4096];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, raw)) > 0) {
    if (kTextReadingStopsAtCtrlZ && std::memchr(chunk, 0x1A, got)) clean = false;
    last = static_cast<unsigned char>(chunk[got - 1]);
  }
  CFileState state;
  const bool same = StreamState(raw, state) && state == m_state;
  std::fclose(raw);
  return clean && same && last == '\n';
}

void CJournal::Append(const CString& fullPath) {
  m_fresh = false;
  // The state the line lands on: the file under the path right before the
  // write. The open file is that file only while the path still names it.
  CFileState before;
  if (m_append.IsOpen() && (!CFile::GetState(m_path, before) || before.volume != m_appendOpened.volume ||
                            before.index != m_appendOpened.index)) {
    m_append.Close();
  }
  if (!m_append.IsOpen()) {
    if (!m_append.OpenForAppend(m_path)) {
      m_unwritten.insert(fullPath.str());
      m_valid = false;
      return;
    }
    before = m_appendOpened = m_append.OpenedState();
  }
  const bool known = m_valid && m_appendsReadBack && before == m_state;
  const bool written = m_append.WriteLine(fullPath);
  if (!written) m_unwritten.insert(fullPath.str());
  // The line reads back as one line of its own only when it holds no line
  // end and lands where a line begins; otherwise the next lookup reads the
  // file anew.
  // The size tells that nothing else wrote in between: the line and its
  // line end (CR LF in the Windows text mode) and nothing more.
  const uint64_t lineEnd = sizeof kTextLineEnd - 1;
  CFileState after;
  if (known && written && std::strpbrk(fullPath, "\r\n") == nullptr && m_append.GetState(after) &&
      after.volume == before.volume && after.index == before.index &&
      after.size == before.size + static_cast<uint64_t>(fullPath.GetLength()) + lineEnd) {
    m_lines.insert(fullPath.str());
    m_state = after;
    m_fresh = true;
  } else {
    m_valid = false;
  }
  // On Windows an open file is not the others' to open alone or to remove
  // at once (a removal waits for the last handle), so there the journal is
  // let go after every line, as another program may expect to find it.
  if (kWindowsBuild) m_append.Close();
}
