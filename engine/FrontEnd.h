// What every front end of the pass shares around it: the Execute command's
// warnings (the window shows them in boxes, the command line on standard
// error), the count of target files that decides whether a pass runs, and
// the result text.
#pragma once

#include <cstdint>

#include "CString.h"
#include "PassContract.h"

struct CWarningText {
  const char* text;
  const char* caption;
};

// In the order in which the input is checked.
constexpr CWarningText kNoDirectoryWarning = {"対象ディレクトリが入力されていません。", "入力エラー"};
constexpr CWarningText kNoSuchDirectoryWarning = {"指定のディレクトリは存在しません。", "パスエラー"};
constexpr CWarningText kNoSearchWarning = {"置換対象文字列が入力されていません。", "入力エラー"};
constexpr CWarningText kNoReplacementWarning = {"置換文字列が入力されていません。", "入力エラー"};
constexpr CWarningText kNoTargetFileWarning = {"指定ディレクトリ内にファイルが存在しません。", "ファイル存在エラー"};

// The pass's two refusals (PassOutcome): the window shows the first in an
// error box with no owner and the second in a warning box of its own, the
// command line writes them on standard error.
constexpr CWarningText kJournalRefusal = {
    "環境変数で指定されているテンポラリファイル用のディレクトリにファイルを作成できません。\n"
    "このツールはTMPファイルを上記のディレクトリに作成するため、作成できるようにパーミッションを変更するなど行ってください。",
    "ファイル作成エラー"};
constexpr CWarningText kBusyRefusal = {
    "別のNomvaneが同じ作業ファイルで置換を実行中です。\n"
    "その置換が終わってから、もう一度実行してください。",
    "多重実行エラー"};

constexpr const char* kResultCaption = "置換結果";
constexpr const char* kRenamedLabel = "置換ファイル数";
constexpr const char* kFailedLabel = "置換失敗ファイル数";
constexpr const char* kResultColon = "：";

// The number of target files directly in `dir` (with a `filter`, of those
// it takes); 0 when it cannot be listed.
int CountTargetFiles(const CString& dir, const CPassFilter* filter = nullptr);

// The result text: the renamed and the failed count, each in a field of
// five places after its label. The labels are the program's own texts.
CString ResultText(int32_t renamed, int32_t failed);
// The same text from labels and a colon given in any one code page: each
// label fills a field of 27 and 25 bytes of that code page.
CString FormatResultText(const char* renamedLabel, const char* failedLabel, const char* colon, int32_t renamed,
                         int32_t failed);
