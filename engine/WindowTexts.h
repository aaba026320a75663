// The texts that the window shows in its boxes, in the program's own words:
// the Execute command's warnings, in the order in which the input is
// checked, and the pass's two refusals. The result text is ResultText.h's.
#pragma once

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
