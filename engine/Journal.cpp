#include "Journal.h"

#include "Platform.h"
#include "System.h"
#include "TextFile.h"

bool JournalPath(CString& path) {
  char buffer[kSystemPathBuffer];
  const unsigned length = QueryTempPath(buffer, kSystemPathBuffer);
  if (length == 0 || length >= kSystemPathBuffer) return false;
  path = JournalPathIn(CString(buffer, static_cast<int>(length)));
  return true;
}

CString JournalPathIn(const CString& tempDir) { return tempDir + kPathSeparator + kJournalName; }

bool JournalContains(const char* journal, const CString& fullPath) {
  CTextFile file;
  if (!file.OpenForReading(journal)) return false;
  CString line;
  while (file.ReadLine(line)) {
    if (line == fullPath) return true;
  }
  return false;
}

void JournalAppend(const char* journal, const CString& fullPath) {
  CTextFile file;
  if (file.OpenForAppend(journal)) file.WriteLine(fullPath);
}
