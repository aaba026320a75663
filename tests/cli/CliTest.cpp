// nomvane-cli as a user meets it: the built program run as its own process
// on real folders, natively and under Wine, its streams and exit status
// read, and the folder checked afterwards.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "CliFixture.h"
#include "FolderInvariant.h"
#include "FolderLock.h"
#include "Journal.h"
#include "LockHolder.h"
#include "System.h"
#include "TestDir.h"

namespace {

const Said kConflictWithAx = {"failed: 'ax.jpg', earlier in order, gets the same new name",
                               u8"失敗: 順番で先の 'ax.jpg' が同じ新しい名前になります"};
const Said kFailed = {": failed: ", u8": 失敗: "};
const Said kEmptyName = {"failed: the new name is empty", u8"失敗: 新しい名前が空です"};
// A name with a character that no name of Nomvane's may hold, whatever a
// lookup of it as a pattern would find.
const Said kRefusedName =
    kWindows ? Said{"failed: Windows gives no file a name with * ? < > | \" or a control character",
                    u8"失敗: Windows では * ? < > | \" や制御文字を含む名前はつけられません"}
             : Said{"failed: Nomvane gives no file a name with * or ? or a line end",
                    u8"失敗: * や ? や改行を含む名前はつけません"};
const Said kDryRunNote = {"nomvane-cli: dry run: nothing was renamed\n", u8"nomvane-cli: 試行のみ: 名前は何も変更していません\n"};


using CliTest = CliFixture;

TEST_F(CliTest, RefusalsTouchNothing) {
  TestDir empty;  // holds no target file: only a folder and a hidden file
  MakeDirectory(empty / "IMG_folder");
  MakeFile(empty / ".IMG_hidden");
  MakeHidden(empty / ".IMG_hidden");
  MakeFiles(dir, {"IMG_1.jpg"});
  const std::string d = dir.path();
  // In Japanese the window's texts, with the folder looked at.
  const Said noDirectory = {"no folder given: DIR names the folder whose files are renamed",
                            u8"入力エラー: 対象ディレクトリが入力されていません。"};
  const Said noSearch = {"no search text given: SEARCH is the text that each name loses",
                         u8"入力エラー: 置換対象文字列が入力されていません。"};
  const Said noReplacement = {"no replacement given: REPLACEMENT is what SEARCH becomes (--remove takes none)",
                              u8"入力エラー: 置換文字列が入力されていません。"};
  const std::string missing = dir / "missing";
  std::vector<RefusalRow> rows = {
      {"no operands", {}, noDirectory, true},
      {"an empty directory text", {"", "IMG", "pic"}, noDirectory, true},
      {"only the first fault is told", {"", ""}, noDirectory, true},
      {"a directory that does not exist", {missing, "IMG", "pic"},
       {"the folder '" + missing + "' does not exist", u8"パスエラー: 指定のディレクトリは存在しません。 '" + missing + "'"},
       false},
      {"no search text", {d}, noSearch, true},
      {"an empty search text", {d, "", "pic"}, noSearch, true},
      {"no replacement", {d, "IMG"}, noReplacement, true},
      {"an empty replacement", {"--all", d, "IMG", ""}, noReplacement, true},
      {"no target file", {empty.path(), "IMG", "pic"},
       {"the folder '" + empty.path() + "' holds no file to rename (hidden files and folders are left alone)",
        u8"ファイル存在エラー: 指定ディレクトリ内にファイルが存在しません。 '" + empty.path() + "'"},
       false},
      {"--remove with a replacement", {"--remove", d, "IMG", "pic"},
       {"--remove takes no REPLACEMENT", u8"--remove は REPLACEMENT を取りません"}, true},
      {"an unknown option", {d, "-IMG", "pic"},
       {"unknown option '-IMG' (a text that begins with '-' goes after '--')",
        u8"'-IMG' というオプションはありません ('-' で始まる文字列は '--' の後に置きます)"},
       true},
      {"an unknown option in a bundle", {"-nx", d, "IMG", "pic"},
       {"unknown option '-nx' (a text that begins with '-' goes after '--')",
        u8"'-nx' というオプションはありません ('-' で始まる文字列は '--' の後に置きます)"},
       true},
      {"a value given to an option that takes none", {"--all=yes", d, "IMG", "pic"},
       {"unknown option '--all=yes' (a text that begins with '-' goes after '--')",
        u8"'--all=yes' というオプションはありません ('-' で始まる文字列は '--' の後に置きます)"},
       true},
      {"a value option at the end", {d, "IMG", "pic", "--include"},
       {"--include needs a value", u8"--include には値を指定してください"}, true},
      {"too many operands", {d, "IMG", "pic", "more"},
       {"too many operands: DIR, SEARCH and REPLACEMENT at most", u8"引数が多すぎます: DIR、SEARCH、REPLACEMENT までです"},
       true},
      {"an unknown encoding", {"--name-encoding=latin1", d, "IMG", "pic"},
       {"--name-encoding takes auto, cp932, utf-8 or bytes, not 'latin1'",
        u8"--name-encoding の値は auto、cp932、utf-8、bytes のどれかです ('latin1' ではありません)"},
       true},
      // Windows: what the pipe's code page has not comes as its escape.
      {"a search text that code page 932 has not", {"--name-encoding", "cp932", d, u8"\U0001F600", "pic"},
       kWindows ? Said{"the search text '\\U0001F600' cannot be written in code page 932",
                       u8"置換対象文字列 '\\U0001F600' はコードページ932で表せません"}
                : Said{u8"the search text '\U0001F600' cannot be written in code page 932",
                       u8"置換対象文字列 '\U0001F600' はコードページ932で表せません"},
       false},
  };
  if (kWindows) {
    rows.push_back({"bytes, where names are characters", {"--name-encoding", "bytes", d, "IMG", "pic"},
                    {"--name-encoding bytes cannot be used on Windows, whose file names are characters, not bytes: "
                     "use --name-encoding auto for every name, or cp932 for the names as the window sees them",
                     u8"--name-encoding bytes は Windows では使えません (Windows のファイル名はバイト列ではなく文字です)。"
                     u8"すべての名前には --name-encoding auto、ウィンドウと同じ名前には cp932 を使ってください"},
                    false});
  } else {
    rows.push_back({"a replacement that is no UTF-8", {"--name-encoding", "utf-8", d, "IMG", "p\xFF"},
                    {"the replacement 'p\\xff' cannot be written in UTF-8", u8"置換文字列 'p\\xff' はUTF-8で表せません"},
                    false});
  }
  for (const RefusalRow& row : rows) CheckRefusal(row, d);
}

TEST_F(CliTest, HelpAndVersion) {
  const CliResult help = RunCli({"--help"});
  EXPECT_EQ(0, help.status);
  EXPECT_EQ(0u, help.out.find("Usage: nomvane-cli [--first | --all]")) << help.out;
  EXPECT_NE(std::string::npos, help.out.find(Said{"Exit status:", u8"終了ステータス:"}()));
  EXPECT_EQ("", help.err);
  const CliResult version = RunCli({"--version"});
  EXPECT_EQ(0, version.status);
  const std::vector<std::string> lines = Lines(version.out);
  ASSERT_EQ(6u, lines.size()) << version.out;
  EXPECT_EQ("Nomvane Version 0.02", lines[0]);
  EXPECT_EQ("FileVersion     0, 0, 2, 0", lines[1]);
  EXPECT_EQ(u8"Comments        ファイル名の一括置換ツール", lines[5]);
}

// A listing that cannot be written (a full disk, a reader that has gone, as
// `| head -2`) does not stop a pass that has begun: a half pass would be
// worse. The command tells the loss on standard error and ends with a
// status of its own, so that a script knows its listing is not the whole.
TEST_F(CliTest, OutputThatCannotBeWrittenIsToldAndThePassGoesOnToItsEnd) {
  // Far more listing than the pipe holds, so that the reader is gone before
  // the program has written most of it (Linux pipes hold 64 KiB, Wine's
  // far less).
  const int kFiles = kWindows ? 300 : 1500;
  struct Row {
    const char* name;
    bool fullDevice;  // else a reader that leaves after two lines
    std::vector<std::string> options;
    int renamed;
  } rows[] = {
      {"a pass into a reader that leaves", false, {"--all"}, kFiles},
      {"a pass into a full disk", true, {"--all"}, kFiles},
      {"a dry run into a reader that leaves", false, {"--dry-run"}, 0},
      {"a dry run into a full disk", true, {"--dry-run"}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestDir each;
    for (int i = 0; i < kFiles; ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "IMG_%04d_with_a_name_long_enough_to_fill_a_pipe.jpg", i);
      MakeFile(each / name, name);
    }
    FolderInvariant check(each.path());
    std::vector<std::string> args = row.options;
    args.insert(args.end(), {each.path(), "IMG", "pic"});
    const CliResult result = row.fullDevice ? RunCliIntoFullDevice(args) : RunCliIntoReaderThatLeaves(args, 2);
    if (row.fullDevice && kWindows) continue;  // no device that is always full
    ASSERT_TRUE(result.finished) << result.err;
    EXPECT_EQ(4, result.status) << result.err;
    const Said lost = {"nomvane-cli: standard output could not be written: the listing of what was done is lost",
                       u8"nomvane-cli: 標準出力に書けません: 行ったことの一覧は失われました"};
    EXPECT_NE(std::string::npos, result.err.find(lost())) << result.err;
    EXPECT_EQ(row.fullDevice ? 0u : 2u, Lines(result.out).size()) << result.out;
    EXPECT_TRUE(check.Holds(row.renamed, 0));
  }
  // Without a pass too, saying what was not shown; a refusal keeps its own
  // status.
  if (!kWindows) {
    const struct {
      const char* option;
      Said said;
    } shown[] = {
        {"--help", {"nomvane-cli: standard output could not be written: the help was not shown\n",
                    u8"nomvane-cli: 標準出力に書けません: 説明は表示されていません\n"}},
        {"--version", {"nomvane-cli: standard output could not be written: the version was not shown\n",
                       u8"nomvane-cli: 標準出力に書けません: バージョンは表示されていません\n"}},
    };
    for (const auto& row : shown) {
      SCOPED_TRACE(row.option);
      const CliResult result = RunCliIntoFullDevice({row.option});
      EXPECT_EQ(4, result.status);
      EXPECT_EQ(row.said(), result.err);
    }
    EXPECT_EQ(2, RunCliIntoFullDevice({"--no-such-option"}).status);
  }
}

TEST_F(CliTest, PassInEachMode) {
  const PassRow rows[] = {
      {"first occurrence (the default)", {}, {"IMG", "pic"}, {"IMG_IMG.jpg", "other.txt", ".IMG_hidden"},
       {".IMG_hidden", "other.txt", "pic_IMG.jpg"}, {"IMG_IMG.jpg -> pic_IMG.jpg"}, 1, 0},
      {"every occurrence", {"--all"}, {"IMG", "pic"}, {"IMG_IMG.jpg", "IMG_1.jpg"},
       {"pic_1.jpg", "pic_pic.jpg"}, {"IMG_1.jpg -> pic_1.jpg", "IMG_IMG.jpg -> pic_pic.jpg"}, 2, 0},
      {"--first after --all", {"--all", "--first"}, {"IMG", "pic"}, {"IMG_IMG.jpg"}, {"pic_IMG.jpg"},
       {"IMG_IMG.jpg -> pic_IMG.jpg"}, 1, 0},
      {"removal, every occurrence", {"--remove", "--all"}, {"a"}, {"a-a-a.txt", "b.txt"}, {"--.txt", "b.txt"},
       {"a-a-a.txt -> --.txt"}, 1, 0},
      {"removal, first occurrence", {"--remove"}, {"a"}, {"a-a-a.txt"}, {"-a-a.txt"}, {"a-a-a.txt -> -a-a.txt"}, 1, 0},
      {"a text that begins with '-'", {"--"}, {"-x", "+y"}, {"a-x.txt"}, {"a+y.txt"}, {"a-x.txt -> a+y.txt"}, 1, 0},
      {"a taken name", {}, {"1", "2"}, {"a1.txt", "a2.txt"}, {"a1.txt", "a2.txt"},
       {"a1.txt -> a2.txt: " + kTaken()}, 0, 1},
  };
  for (const PassRow& row : rows) CheckPass(row);
}

}  // namespace

namespace {

TEST_F(CliTest, DryRunListsExactlyWhatThePassThenDoes) {
  // ax and xa both become a.jpg, b.jpg is taken now and c.jpg by a
  // folder, x empties, ex.jpg is freed by one rename and wanted by another;
  // and 200 files whose new names hold the search text again, which a live
  // listing may meet after their rename: renamed again, they would lose
  // their second x.
  MakeFiles(dir, {"ax.jpg", "xa.jpg", "bx.jpg", "b.jpg", "cx.jpg", "x", "dx.jpg", "ex.jpg", "exx.jpg"});
  MakeDirectory(dir / "c.jpg");
  for (int i = 0; i < 200; ++i) MakeFile(dir / ("n" + std::to_string(i) + "xx.dat"));
  const std::vector<std::string> before = ListNames(dir.path());

  const CliResult dryRun = RunCli({"--dry-run", "--remove", dir.path(), "x"});
  ASSERT_TRUE(dryRun.finished);
  EXPECT_EQ(1, dryRun.status);
  EXPECT_EQ(kDryRunNote(), dryRun.err);
  EXPECT_EQ(before, ListNames(dir.path()));
  EXPECT_EQ(std::vector<std::string>{}, JournalsLeft());

  const CliResult pass = RunCli({"--remove", dir.path(), "x"});
  ASSERT_TRUE(pass.finished);
  EXPECT_EQ(1, pass.status);
  EXPECT_EQ("", pass.err);
  EXPECT_EQ(dryRun.out, pass.out) << "the dry run's listing is the pass's";

  // What the listing says is what happened, and what the counts count.
  const std::vector<std::string> listing = SortedListing(pass.out);
  const unsigned failed = static_cast<unsigned>(
      std::count_if(listing.begin(), listing.end(), [](const std::string& line) {
        return line.find(kFailed()) != std::string::npos;
      }));
  const unsigned renamed = static_cast<unsigned>(listing.size()) - failed;
  EXPECT_EQ(ResultText(renamed, failed), pass.out.substr(pass.out.size() - std::min(pass.out.size(), ResultText(renamed, failed).size())));
  EXPECT_EQ(208u, listing.size()) << "every file but the folder, once";
  std::vector<std::string> newNames;
  for (const std::string& line : listing) {
    if (line.find(kFailed()) == std::string::npos) newNames.push_back(line.substr(line.find(" -> ") + 4));
  }
  for (const std::string& line : listing) {
    SCOPED_TRACE(line);
    const std::string oldName = line.substr(0, line.find(" -> "));
    const bool failedLine = line.find(kFailed()) != std::string::npos;
    const bool takenAgain = std::find(newNames.begin(), newNames.end(), oldName) != newNames.end();
    EXPECT_EQ(failedLine || takenAgain, Exists(dir / oldName));
  }
  for (const std::string& name : newNames) EXPECT_TRUE(Exists(dir / name)) << name;
  const std::string failures[] = {"bx.jpg -> b.jpg: " + kTaken(), "cx.jpg -> c.jpg: " + kTaken(),
                                  "x -> : " + kEmptyName()};
  for (const std::string& failure : failures) {
    EXPECT_NE(listing.end(), std::find(listing.begin(), listing.end(), failure)) << failure;
  }
  // The first in natural order has the name, whatever order the disk
  // lists them in; the later one names it.
  EXPECT_NE(listing.end(), std::find(listing.begin(), listing.end(), "ax.jpg -> a.jpg"));
  EXPECT_NE(listing.end(), std::find(listing.begin(), listing.end(), "xa.jpg -> a.jpg: " + kConflictWithAx()));
  for (int i = 0; i < 200; ++i) EXPECT_TRUE(Exists(dir / ("n" + std::to_string(i) + "x.dat"))) << i;
}

// A new name is a name in DIR, never a path: with sub/ beside a_x, the dry
// run, the run and the run without a history give one answer. A literal
// replacement with a separator is refused before anything; a pattern's
// computed name with one fails its file, which keeps its name.
TEST_F(CliTest, NewNameWithAPathSeparatorIsOneAnswerInEveryMode) {
  MakeDirectory(dir / "sub");
  MakeFile(dir / "a_x", "a_x");
  MakeFile(dir / "b_y", "b_y");
  const FolderInvariant invariant(dir.path(), {temp.path()});
  const Said literalRefused = {
      "the replacement cannot hold a path separator: a new name is a name in DIR, not a path into another folder",
      u8"置換文字列にパスの区切り文字を含められません: 新しい名前は DIR の中の名前で、別のフォルダーへのパスではありません"};
  const Said holdsSeparator = {
      "failed: the new name holds a path separator, so it names no file of this folder",
      u8"失敗: 新しい名前がパスの区切り文字を含み、このフォルダーのファイルの名前になりません"};
  std::vector<std::string> separators = {"/"};
  if (kWindows) separators.emplace_back("\\");
  const std::vector<std::vector<std::string>> modes = {{"--dry-run"}, {}, {"--no-history"}};
  for (const std::string& separator : separators) {
    for (const std::vector<std::string>& mode : modes) {
      SCOPED_TRACE("separator " + separator + (mode.empty() ? " run" : " " + mode[0]));
      std::vector<std::string> literal = mode;
      literal.insert(literal.end(), {dir.path(), "a_", "sub" + separator + "a_"});
      const CliResult refused = RunCli(literal);
      EXPECT_EQ(2, refused.status);
      EXPECT_EQ("", refused.out);
      EXPECT_EQ("nomvane-cli: " + literalRefused(), Lines(refused.err).at(0));

      std::vector<std::string> pattern = mode;
      // A pattern's replacement writes a backslash itself as "\\".
      pattern.insert(pattern.end(), {"-e", dir.path(), "^a_", "sub" + (separator == "\\" ? "\\\\" : separator)});
      const CliResult failed = RunCli(pattern);
      EXPECT_EQ(1, failed.status) << failed.err;
      const std::vector<std::string> lines = Lines(failed.out);
      ASSERT_EQ(3u, lines.size()) << failed.out;
      EXPECT_EQ(0u, lines[0].find("a_x -> sub")) << lines[0];
      const std::string tail = ": " + holdsSeparator();
      EXPECT_EQ(tail, lines[0].substr(lines[0].size() - std::min(lines[0].size(), tail.size())));
      EXPECT_EQ(ResultText(0, 1), lines[1] + "\n" + lines[2] + "\n");
      EXPECT_TRUE(invariant.Holds(0, 0));
    }
  }
  // Judged on characters: the second byte of 表 (95 5C) is no separator, in
  // the replacement as given and in a pattern's computed name.
  ASSERT_EQ(0, RunCli({"--name-encoding", "cp932", dir.path(), "a_", u8"表"}).status);
  ASSERT_EQ(0, RunCli({"-e", "--name-encoding", "cp932", dir.path(), "^b_", u8"表"}).status);
  EXPECT_EQ((std::vector<std::string>{"sub", "\x95\x5Cx", "\x95\x5Cy"}), ListNames(dir.path()));
  EXPECT_TRUE(invariant.Holds(2, 0));
}

// --name-encoding cp932 sees the names as the window does: Windows hands a
// program a name that code page 932 cannot write only as a likeness
// ("naïve" as "naive", "한글" as "??"), which no file has: such a file keeps
// its name and counts as failed, with why, and the pass goes on with every
// other file; the dry run says the same.
TEST_F(CliTest, NamesOutsideCodePage932KeepTheirNamesUnderItsView) {
  if (!kWindows) GTEST_SKIP() << "Linux hands every name over as it is";
  const Said outside = {"failed: its name cannot be written in code page 932 (--name-encoding auto renames it)",
                        u8"失敗: このファイルの名前はコードページ932で書けません (--name-encoding auto なら名前を変えられます)"};
  const std::vector<std::string> listing = {"??_IMG.txt -> ??_pic.txt: " + outside(), "a_IMG.txt -> a_pic.txt",
                                            "naive_IMG.txt -> naive_pic.txt: " + outside(), "z_IMG.txt -> z_pic.txt"};
  const std::vector<std::string> after = {"a_pic.txt", u8"naïve_IMG.txt", "z_pic.txt", u8"한글_IMG.txt"};
  for (const bool dryRun : {true, false}) {
    SCOPED_TRACE(dryRun ? "the dry run" : "the pass");
    TestDir each;
    for (const char* name : {"a_IMG.txt", u8"naïve_IMG.txt", u8"한글_IMG.txt", "z_IMG.txt"}) {
      MakeFileNamedInUtf8(each.path(), name, name);
    }
    const std::vector<std::string> before = ListNamesInUtf8(each.path());
    FolderInvariant check(each.path());
    std::vector<std::string> args = {"--all", "--name-encoding", "cp932", each.path(), "IMG", "pic"};
    if (dryRun) args.insert(args.begin(), "--dry-run");
    const CliResult result = RunCli(args);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(1, result.status) << result.err;
    EXPECT_EQ(listing, SortedListing(result.out));
    EXPECT_NE(std::string::npos, result.out.find(ResultText(2, 2)));
    EXPECT_EQ(dryRun ? before : after, ListNamesInUtf8(each.path()));
    EXPECT_TRUE(check.Holds(dryRun ? 0 : 2, dryRun ? 0 : 2));
  }
}

TEST_F(CliTest, Cp932Names) {
  // ア is 83 41, イ 83 43, 表 95 5C in code page 932.
  struct Row {
    const char* name;
    bool posixOnly;
    std::vector<std::string> files;
    std::string search, replace;
    std::vector<std::string> after;
    std::vector<std::string> listing;
  };
  const Row rows[] = {
      {"the A after ア, never its second byte", false, {"\x83\x41" "A.txt", "\x83\x41.txt"}, "A", "B",
       {"\x83\x41.txt", "\x83\x41" "B.txt"}, {u8"アA.txt -> アB.txt"}},
      {"a search text given in the terminal's characters", false, {"\x83\x41x.txt"}, u8"ア", u8"イ",
       {"\x83\x43x.txt"}, {u8"アx.txt -> イx.txt"}},
      {"表 keeps its 0x5C from a backslash search", false, {"\x95\x5C.txt", "other.txt"}, "\\", "_",
       {"\x95\x5C.txt", "other.txt"}, {}},
      {"a backslash in a Linux name", true, {"\x95\x5C.txt", "a\\b.txt"}, "\\", "_", {"a_b.txt", "\x95\x5C.txt"},
       {"a\\\\b.txt -> a_b.txt"}},
      {"a lone lead byte at a name's end", true, {"A\x83", "AA\x83"}, "A", "B", {"BA\x83", "B\x83"},
       {"AA\\x83 -> BA\\x83", "A\\x83 -> B\\x83"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.posixOnly && kWindows) continue;
    TestDir each;
    MakeFiles(each, row.files);
    const CliResult result = RunCli({"--name-encoding", "cp932", each.path(), row.search, row.replace});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(0, result.status);
    EXPECT_EQ("", result.err);
    EXPECT_EQ(row.listing, SortedListing(result.out));
    EXPECT_NE(std::string::npos, result.out.find(ResultText(static_cast<unsigned>(row.listing.size()), 0)));
    EXPECT_EQ(Sorted(row.after), ListNames(each.path()));
  }
}

TEST_F(CliTest, Utf8Names) {
  if (kWindows) GTEST_SKIP() << "Windows names are characters: none holds bytes that are no UTF-8";
  // ぁ is E3 81 81: read as code page 932, its last byte would take the A.
  MakeFiles(dir, {"\xE3\x81\x81" "A.txt", "bad\xFF.txt"});
  const CliResult asCp932 = RunCli({"--name-encoding", "cp932", dir.path(), "A", "B"});
  EXPECT_EQ(ResultText(0, 0), asCp932.out) << "code page 932's characters hide the A";

  const CliResult pass = RunCli({"--all", "--name-encoding", "utf-8", dir.path(), "A", "B"});
  const CliResult bad = RunCli({"--name-encoding", "utf-8", dir.path(), "bad", u8"よい"});
  EXPECT_EQ(0, pass.status);
  EXPECT_EQ(u8"ぁA.txt -> ぁB.txt\n" + ResultText(1, 0), pass.out);
  EXPECT_EQ(u8"bad\\xff.txt -> よい\\xff.txt\n" + ResultText(1, 0), bad.out) << "a byte that is no UTF-8 shows escaped";
  EXPECT_EQ(Sorted({"\xE3\x81\x81" "B.txt", u8"よい\xFF.txt"}), ListNames(dir.path()));
}

// A rename the system refuses (a held file: Windows, open without delete
// sharing; Linux, immutable) fails that file alone: the files after it are
// renamed, the counts come, and an undo brings the folder back.
TEST_F(CliTest, RefusedRenameFailsThatFileAndThePassGoesOn) {
  MakeFiles(dir, {"a_IMG.jpg", "b_IMG.jpg", "c_IMG.jpg"});
  FolderInvariant check = Invariant();
  {
    FileHold hold(dir / "b_IMG.jpg");
    if (!hold.held()) GTEST_SKIP() << "no way to hold a file against renames here";
    const CliResult result = RunCli({dir.path(), "IMG", "pic"});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(1, result.status) << result.err;
    EXPECT_EQ("", result.err);
    const std::vector<std::string> lines = Lines(result.out);
    ASSERT_EQ(5u, lines.size()) << result.out;
    EXPECT_EQ("a_IMG.jpg -> a_pic.jpg", lines[0]);
    const Said refused = {"b_IMG.jpg -> b_pic.jpg: failed: the system refused the rename: ",
                          u8"b_IMG.jpg -> b_pic.jpg: 失敗: システムが名前の変更を拒否しました: "};
    EXPECT_EQ(0u, lines[1].find(refused())) << lines[1];
    EXPECT_LT(refused().size(), lines[1].size()) << "the system's reason follows";
    EXPECT_EQ("c_IMG.jpg -> c_pic.jpg", lines[2]);
    EXPECT_EQ(ResultText(2, 1), result.out.substr(result.out.size() - ResultText(2, 1).size()));
    EXPECT_TRUE(check.Holds(2, 1));
    EXPECT_EQ(std::vector<std::string>{}, JournalsLeft());
  }
  const CliResult undo = RunCli({"--undo", dir.path()});
  EXPECT_EQ(0, undo.status) << undo.err;
  EXPECT_EQ(Sorted({"a_IMG.jpg", "b_IMG.jpg", "c_IMG.jpg"}), ListNames(dir.path()));
  EXPECT_TRUE(check.Holds(0, -1));
}

// Windows: the journal lies in the temporary folder, which may be missing.
// POSIX: the command line's journal never lies where TMPDIR says, so a
// missing one changes nothing.
TEST_F(CliTest, JournalThatCannotBePlacedRenamesNothing) {
  MakeFiles(dir, {"IMG_1.jpg"});
  SetTempDirectory(temp / "missing");
  if (!kWindows) {
    const CliResult result = RunCli({dir.path(), "IMG", "pic"});
    EXPECT_EQ(0, result.status) << result.err;
    EXPECT_EQ(std::vector<std::string>{"pic_1.jpg"}, ListNames(dir.path()));
    EXPECT_FALSE(Exists(temp / "missing"));
    return;
  }
  for (const char* dryRun : {"--first", "--dry-run"}) {
    SCOPED_TRACE(dryRun);
    const CliResult result = RunCli({dryRun, dir.path(), "IMG", "pic"});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(3, result.status);
    EXPECT_EQ(ResultText(0, 0), result.out);
    const Said refusal = {"nomvane-cli: the journal of renamed files cannot be made at '",
                          u8"nomvane-cli: ファイル作成エラー: "
                          u8"環境変数で指定されているテンポラリファイル用のディレクトリにファイルを作成できません。\n"
                          u8"このツールはTMPファイルを"};
    EXPECT_EQ(0u, result.err.find(refusal())) << result.err;
    EXPECT_NE(std::string::npos, result.err.find(temp / "missing")) << "the path looked at is named";
    EXPECT_EQ(std::vector<std::string>{"IMG_1.jpg"}, ListNames(dir.path()));
  }
}

TEST_F(CliTest, PassWhileAnotherCopysPassRunsIsRefusedAsBusy) {
  MakeFiles(dir, {"IMG_1.jpg"});
  LockHolder other(dir.path(), LockKind::folder);
  const CliResult result = RunCli({dir.path(), "IMG", "pic"});
  ASSERT_TRUE(result.finished);
  EXPECT_EQ(3, result.status);
  EXPECT_EQ(ResultText(0, 0), result.out);
  const Said refusal = {"nomvane-cli: another copy of Nomvane is running a pass over '",
                        u8"nomvane-cli: 多重実行エラー: 別のNomvaneが同じ作業ファイルで置換を実行中です。\n"
                        u8"その置換が終わってから、もう一度実行してください。"};
  EXPECT_EQ(0u, result.err.find(refusal())) << result.err;
  EXPECT_EQ(std::vector<std::string>{"IMG_1.jpg"}, ListNames(dir.path()));
}

TEST_F(CliTest, NamesOnlyLinuxCanHoldKeepThePassesPromises) {
  struct Row {
    const char* name;
    bool posixOnly;
    std::vector<std::string> files;
    std::vector<std::string> args;
    std::vector<std::string> after;
    std::vector<std::string> listing;
    unsigned renamed, failed;
  };
  // A line end in a new name would split its journal line, and a CR before
  // the line feed would be lost on reading it back: such names are never
  // created, so no file is renamed twice and none is hidden behind one.
  const Row rows[] = {
      {"line ends", true, {"a\r", "a\nz", "ab"}, {"a", "ab"}, {"a\nz", "a\r", "abb"},
       {"a\\x0a" "z -> ab\\x0a" "z: " + kRefusedName(), "a\\x0d -> ab\\x0d: " + kRefusedName(), "ab -> abb"},
       1, 2},
      {"a line end removed", true, {"x\ny", "z\r"}, {"--remove", "--all", "\n"}, {"xy", "z\r"},
       {"x\\x0ay -> xy"}, 1, 0},
      {"a * that matches nothing", false, {"k.txt"}, {"k", "q*"}, {"k.txt"},
       {"k.txt -> q*.txt: " + kRefusedName()}, 0, 1},
      {"a ? that matches nothing", false, {"k.txt"}, {"k", "??"}, {"k.txt"},
       {"k.txt -> ??.txt: " + kRefusedName()}, 0, 1},
      // The lookup of a*.txt as a pattern finds ax.txt itself: no file is
      // under that name, the name is what fails.
      {"a * that matches the file itself", false, {"ax.txt"}, {"x", "*"}, {"ax.txt"},
       {"ax.txt -> a*.txt: " + kRefusedName()}, 0, 1},
      {"x1 -> *1, which matches x1", false, {"x1"}, {"x", "*"}, {"x1"}, {"x1 -> *1: " + kRefusedName()}, 0, 1},
      {"a name too long for the file system", true, {"long"}, {"long", std::string(256, 'n')}, {"long"},
       {"long -> " + std::string(256, 'n') + ": " +
        Said{"failed: the new name is too long for this file system", u8"失敗: 新しい名前はこのファイルシステムには長すぎます"}()},
       0, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.posixOnly && kWindows) continue;
    TestDir each;
    MakeFiles(each, row.files);
    // Options first, then the directory, then the texts.
    std::vector<std::string> args = row.args;
    const auto texts = std::find_if(args.begin(), args.end(), [](const std::string& arg) { return arg[0] != '-'; });
    args.insert(texts, each.path());
    const CliResult result = RunCli(args);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(row.failed ? 1 : 0, result.status);
    EXPECT_EQ(row.listing, SortedListing(result.out));
    EXPECT_NE(std::string::npos, result.out.find(ResultText(row.renamed, row.failed)));
    EXPECT_EQ(Sorted(row.after), ListNames(each.path()));
  }
}

}  // namespace
