/*
 * Neither function keeps state between calls: each works through its own local CTextFile, and a
 * failed open lists or adds nothing.
 */
#include "LiteralJournal.h"

#include "TextFile.h"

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
