#include "ResultText.h"

CString FormatResultText(const char* renamedLabel, const char* failedLabel, const char* colon, int32_t renamed,
                         int32_t failed) {
  // Field widths count bytes of the code page: each label fills its field.
  CString text;
  text.Format("%-27s%s%5u\n%-25s%s%5u", renamedLabel, colon, static_cast<unsigned>(renamed), failedLabel, colon,
              static_cast<unsigned>(failed));
  return text;
}

CString ResultText(int32_t renamed, int32_t failed) {
  return FormatResultText(kRenamedLabel, kFailedLabel, kResultColon, renamed, failed);
}
