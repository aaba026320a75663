// The command line's language: English by default, Japanese under a
// Japanese locale (natively) or on a code page 932 system (Windows), every
// message and both counts' labels; under LC_ALL=C plain ASCII, never
// escapes of Japanese.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CliFixture.h"
#include "System.h"
#include "TestDir.h"

namespace {


// A character shown as \uXXXX because the terminal's set has none.
bool HasCodePointEscape(const std::string& text) {
  for (size_t pos = text.find("\\u"); pos != std::string::npos; pos = text.find("\\u", pos + 1)) {
    if (pos + 6 <= text.size() &&
        text.find_first_not_of("0123456789ABCDEF", pos + 2) >= pos + 6) {
      return true;
    }
  }
  return false;
}

bool IsAscii(const std::string& text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

class CliLanguage : public CliFixture {};

TEST_F(CliLanguage, MessagesAndCountsFollowTheLocale) {
  struct Row {
    const char* name;
    std::vector<std::string> environment;
    Language language;
  };
  std::vector<Row> rows;
  if (kWindows) {
    // The system code page decides: 932 in the project's prefix, 1252 in
    // the run of this test under another locale (tests/cli/CMakeLists.txt).
    rows.push_back({"the system code page", {}, RunLanguage()});
  } else {
    rows = {
        {"LC_ALL=C", {"LC_ALL=C"}, Language::english},
        {"LC_ALL=C.UTF-8", {}, Language::english},
        {"LC_ALL=ja_JP.UTF-8", {"LC_ALL=ja_JP.UTF-8"}, Language::japanese},
        {"LANG=ja_JP.UTF-8 alone", {"LC_ALL", "LANG=ja_JP.UTF-8"}, Language::japanese},
        {"LC_MESSAGES=ja_JP.UTF-8 over LANG=C.UTF-8", {"LC_ALL", "LANG=C.UTF-8", "LC_MESSAGES=ja_JP.UTF-8"},
         Language::japanese},
        {"LC_ALL=C.UTF-8 over LANG=ja_JP.UTF-8", {"LANG=ja_JP.UTF-8"}, Language::english},
        {"LANGUAGE=ja under the C locale, which gettext ignores there", {"LC_ALL=C", "LANGUAGE=ja"},
         Language::english},
    };
  }
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestDir state;  // the row's own history
    SetStateDirectory(state.path());
    TestDir dir;
    MakeFile(dir / "IMG_1.jpg");
    MakeFile(dir / "a1");
    MakeFile(dir / "a2");
    const std::string missing = dir / "missing";
    const CliResult refused = RunCli({missing, "IMG", "pic"}, row.environment);
    EXPECT_EQ(2, refused.status);
    const Said noFolder = {"the folder '" + missing + "' does not exist",
                           u8"パスエラー: 指定のディレクトリは存在しません。 '" + missing + "'"};
    EXPECT_EQ("nomvane-cli: " + noFolder.In(row.language) + "\n", refused.err);
    const CliResult usage = RunCli({"--no-such-option"}, row.environment);
    EXPECT_EQ(2, usage.status);
    const Said tryHelp = {"Try 'nomvane-cli --help' for more information.",
                          u8"詳しくは 'nomvane-cli --help' を実行してください。"};
    EXPECT_NE(std::string::npos, usage.err.find(tryHelp.In(row.language))) << usage.err;

    // The dry run's standard output is the pass's, in either language.
    const CliResult dryRun = RunCli({"-n", dir.path(), "1", "2"}, row.environment);
    const CliResult pass = RunCli({dir.path(), "1", "2"}, row.environment);
    EXPECT_EQ(1, pass.status);
    EXPECT_EQ(dryRun.out, pass.out);
    const std::vector<std::string> lines = Lines(pass.out);
    ASSERT_EQ(4u, lines.size()) << pass.out;
    // The history's row of the pass, as its footer, in the language.
    const CliResult history = RunCli({"--history"}, row.environment);
    EXPECT_EQ(0, history.status) << history.err;
    const Said passRow = {"  pass  renamed 1  failed 1  complete  ", u8"  置換  変更 1  失敗 1  記録は完全  "};
    const Said footer = {"nomvane-cli: recorded entries: 1, in ", u8"nomvane-cli: 記録された項目: 1 件 ("};
    EXPECT_NE(std::string::npos, history.out.find(passRow.In(row.language))) << history.out;
    EXPECT_EQ(0u, history.err.find(footer.In(row.language))) << history.err;
    if (row.language == Language::english) {
      EXPECT_EQ("renamed:         1", lines[2]);
      EXPECT_EQ("not renamed:     1", lines[3]);
      EXPECT_NE(std::string::npos, pass.out.find("a1 -> a2: failed: the new name is taken\n"));
      EXPECT_EQ("nomvane-cli: dry run: nothing was renamed\n", dryRun.err);
      for (const CliResult* result : {&refused, &usage, &dryRun, &pass, &history}) {
        EXPECT_TRUE(IsAscii(result->out + result->err)) << result->out << result->err;
        EXPECT_FALSE(HasCodePointEscape(result->out + result->err)) << result->out << result->err;
      }
    } else {
      EXPECT_EQ(u8"置換ファイル数             ：    1", lines[2]);
      EXPECT_EQ(u8"置換失敗ファイル数       ：    1", lines[3]);
      EXPECT_NE(std::string::npos, pass.out.find(u8"a1 -> a2: 失敗: 新しい名前はすでに使われています\n"));
      EXPECT_EQ(u8"nomvane-cli: 試行のみ: 名前は何も変更していません\n", dryRun.err);
    }
  }
}

}  // namespace
