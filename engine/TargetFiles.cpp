/*
 * Walks one folder's listing once and counts what TakesPart accepts.
 */
#include "TargetFiles.h"

#include "Platform.h"

int CountTargetFiles(const CString& dir, const CPassFilter* filter) {
  CFileFind find;
  if (!find.FindFile(dir + kPathSeparator + "*.*")) return 0;
  int count = 0;
  bool more = true;
  while (more) {
    // False arrives with the last entry, which still counts.
    more = find.FindNext();
    if (TakesPart(find, filter)) ++count;
  }
  return count;
}
