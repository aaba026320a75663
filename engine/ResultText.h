// The result text: what the window's result box says after a pass, and the
// command line in Japanese.
#pragma once

#include <cstdint>

#include "CString.h"

constexpr const char* kResultCaption = "置換結果";
constexpr const char* kRenamedLabel = "置換ファイル数";
constexpr const char* kFailedLabel = "置換失敗ファイル数";
constexpr const char* kResultColon = "：";

// The result text: the renamed and the failed count, each in a field of
// five places after its label. The labels are the program's own texts.
CString ResultText(int32_t renamed, int32_t failed);
// The same text from labels and a colon given in any one code page: each
// label fills a field of 27 and 25 bytes of that code page.
CString FormatResultText(const char* renamedLabel, const char* failedLabel, const char* colon, int32_t renamed,
                         int32_t failed);
