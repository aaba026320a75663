/*
 * Counts the files in one folder that take part in a pass, and lays out the pass's two totals as
 * text.
 */
#include "FrontEnd.h"

#include "FileFind.h"
#include "Platform.h"
#include "TargetFile.h"

int CountTargetFiles(const CString& dir, const CPassFilter* filter) {
  CFileFind find;
  if (!find.FindFile(dir + kPathSeparator + "*.*")) return 0;
  int count = 0;
  bool more = true;
  while (more) {
    more = find.FindNext();
    // Tested even when FindNext has just returned false, since that call still delivers the last
    // entry.
    if (TakesPart(find, filter)) ++count;
  }
  return count;
}

CString FormatResultText(const char* renamedLabel, const char* failedLabel, const char* colon, int32_t renamed,
                         int32_t failed) {
  // Field widths count bytes of the code page: each label fills its field.
  CString text;
  // A count of 12 is padded with three spaces; one above 99999 widens its field.
  text.Format("%-27s%s%5u\n%-25s%s%5u", renamedLabel, colon, static_cast<unsigned>(renamed), failedLabel, colon,
              static_cast<unsigned>(failed));
  return text;
}

CString ResultText(int32_t renamed, int32_t failed) {
  return FormatResultText(kRenamedLabel, kFailedLabel, kResultColon, renamed, failed);
}
