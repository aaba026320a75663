// What a pattern's REPLACEMENT can say, as a user meets it: nomvane-cli run
// as its own process, natively and under Wine, over folders of the test's
// own. A table of cases per variable ({n} and --start, {base} {ext},
// {parent}, {mtime:...}, {exif:...} over photos the test makes with known
// dates, braces, letter case by the names' characters, code page 932
// among them), each row's dry run first, which must list exactly what the
// pass then does; the refusals before anything; undo and redo of such a
// pass; -R counting per folder; and the files an EXIF date cannot come
// from.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "CliFixture.h"
#include "ExifJpeg.h"
#include "FolderInvariant.h"
#include "TestDir.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Times of files: noon UTC in summer and in winter.
constexpr int64_t kJuly15Noon = 1721044800;    // 2024-07-15 12:00:00 UTC
constexpr int64_t kJanuary15Noon = 1705320000;  // 2024-01-15 12:00:00 UTC

struct VarFile {
  // A row names most files alone: {"a.txt"}.
  VarFile(std::string name, std::string content = std::string(), int64_t modified = 0)  // NOLINT(google-explicit-constructor)
      : name(std::move(name)), content(std::move(content)), modified(modified) {}
  std::string name;
  std::string content;   // empty: the file's own name
  int64_t modified = 0;  // seconds since 1970; 0: as made
};

// A photo that holds its EXIF date; its name after the image keeps every
// file's content its own, so that the invariant follows each.
VarFile Photo(const std::string& name, const std::string& taken, bool bigEndian = false) {
  return {name, exif_jpeg::Jpeg({taken, bigEndian}) + name};
}

struct VarRow {
  const char* name;
  std::vector<std::string> options;  // before DIR
  std::vector<std::string> texts;    // SEARCH and REPLACEMENT
  std::vector<VarFile> files;
  std::vector<std::string> after;    // names, as bytes
  std::vector<std::string> listing;  // in the listing's order, in UTF-8
  unsigned renamed, failed;
};

class CliReplacementTest : public CliFixture {
 protected:
  // A folder named "holiday" (what {parent} gives) inside a new one.
  static std::string MakeHoliday(const TestDir& in, const std::vector<VarFile>& files) {
    std::string folder = in / "holiday";
    MakeDirectory(folder);
    for (const VarFile& file : files) {
      const std::string path = folder + kPathSeparator + file.name;
      MakeFile(path, file.content.empty() ? file.name : file.content);
      if (file.modified != 0) SetModifiedTime(path, file.modified);
    }
    return folder;
  }

  void CheckRow(const VarRow& row) {
    SCOPED_TRACE(row.name);
    TestDir each;
    const std::string folder = MakeHoliday(each, row.files);
    const std::vector<std::string> before = ListNames(folder);
    const FolderInvariant check(folder, {temp.path()}, {journal});
    std::vector<std::string> args = row.options;
    args.push_back(folder);
    args.insert(args.end(), row.texts.begin(), row.texts.end());
    std::vector<std::string> dryArgs = args;
    dryArgs.insert(dryArgs.begin(), "-n");

    const CliResult dry = Cli(dryArgs);
    EXPECT_EQ(before, ListNames(folder)) << "a dry run renames nothing";
    const CliResult pass = Cli(args);
    EXPECT_EQ(row.failed ? 1 : 0, pass.status) << pass.err;
    EXPECT_EQ("", pass.err);
    std::vector<std::string> lines = Lines(pass.out);
    lines.resize(lines.size() >= 2 ? lines.size() - 2 : 0);
    EXPECT_EQ(row.listing, lines);
    const std::string counts = ResultText(row.renamed, row.failed);
    EXPECT_EQ(counts, pass.out.substr(pass.out.size() - std::min(pass.out.size(), counts.size())));
    EXPECT_EQ(pass.out, dry.out) << "the dry run shows the final names exactly";
    EXPECT_EQ(pass.status, dry.status);
    EXPECT_EQ(Sorted(row.after), ListNames(folder));
    EXPECT_EQ(std::vector<std::string>{}, JournalsLeft(folder));
    EXPECT_TRUE(check.Holds(static_cast<int32_t>(row.renamed), static_cast<int32_t>(row.failed)));
  }
};

// A run in the time zone of Berlin, which has summer time. A Wine program
// takes its zone from its parent's Unix side, so under Wine it is started
// from a Linux shell (without this process's history folder).
CliResult RunInBerlin(const std::vector<std::string>& args) {
#ifdef _WIN32
  std::vector<std::string> unrecorded = args;
  unrecorded.insert(unrecorded.begin(), "--no-history");
  return RunCliWithLinuxEnvironment(unrecorded, {"TZ=Europe/Berlin"});
#else
  return RunCli(args, {"TZ=Europe/Berlin"});
#endif
}

const Said kNoExifDate = {"failed: no EXIF date", u8"失敗: EXIF の日付がありません"};
const Said kHoldsSeparator = {
    "failed: the new name holds a path separator, so it names no file of this folder",
    u8"失敗: 新しい名前がパスの区切り文字を含み、このフォルダーのファイルの名前になりません"};

TEST_F(CliReplacementTest, EachVariableThroughTheProgram) {
  const VarRow rows[] = {
      // {n}: the natural order, only the files that match are counted.
      {"{n} numbers the matching files in natural order", {"-e"}, {"^IMG_\\d+\\.JPG$", "pic_{n}.jpg"},
       {{"IMG_10.JPG"}, {"IMG_2.JPG"}, {"notes.txt"}, {"IMG_1.JPG"}},
       {"notes.txt", "pic_1.jpg", "pic_2.jpg", "pic_3.jpg"},
       {"IMG_1.JPG -> pic_1.jpg", "IMG_2.JPG -> pic_2.jpg", "IMG_10.JPG -> pic_3.jpg"}, 3, 0},
      {"{n:W} pads, --start 0 begins there", {"--start", "0", "-e"}, {"^IMG_\\d+", "{n:3}"},
       {{"IMG_7.JPG"}, {"IMG_8.JPG"}}, {"000.JPG", "001.JPG"}, {"IMG_7.JPG -> 000.JPG", "IMG_8.JPG -> 001.JPG"}, 2,
       0},
      {"a number is given before conflicts: a file that fails keeps the others' numbers", {"-e"}, {"^[abc]", "{n}"},
       {{"a.txt"}, {"b.txt"}, {"c.txt"}, {"2.txt"}}, {"1.txt", "2.txt", "3.txt", "b.txt"},
       {"a.txt -> 1.txt", "b.txt -> 2.txt: " + kTaken(), "c.txt -> 3.txt"}, 2, 1},
      {"numbers that the files themselves give up: the plan's chain", {"--start", "2", "-e"}, {"^\\d", "{n}"},
       {{"1.txt"}, {"2.txt"}}, {"2.txt", "3.txt"}, {"1.txt -> 2.txt", "2.txt -> 3.txt"}, 2, 0},
      // The name's parts and the folder's name.
      {"{base} and {ext}: the last dot that does not begin the name", {"--hidden", "-e"}, {"^.*$", "{base}_v2{ext}"},
       {{".bashrc"}, {"a.b.c"}, {"README"}, {"x.tar.gz"}}, {".bashrc_v2", "README_v2", "a.b_v2.c", "x.tar_v2.gz"},
       {".bashrc -> .bashrc_v2", "a.b.c -> a.b_v2.c", "README -> README_v2", "x.tar.gz -> x.tar_v2.gz"}, 4, 0},
      {"{parent}", {"-e"}, {"^", "{parent}_"}, {{"beach.jpg"}}, {"holiday_beach.jpg"},
       {"beach.jpg -> holiday_beach.jpg"}, 1, 0},
      {"{{ and }} are braces", {"-e"}, {"^(\\w+)", "{{$1}}"}, {{"ab.txt"}}, {"{ab}.txt"}, {"ab.txt -> {ab}.txt"}, 1, 0},
      // The photo's date, whichever byte order its EXIF has.
      {"{exif:FORMAT} from the photo; a file without one fails alone", {"-e"},
       {"^.*(\\.jpg)$", "{exif:%Y%m%d_%H%M%S}$1"},
       {Photo("IMG_1.jpg", "2023:12:31 23:59:58"), {"IMG_2.jpg", exif_jpeg::JpegWithoutExif() + "IMG_2"},
        Photo("IMG_3.jpg", "2024:02:29 06:07:08", true), {"notes.jpg", "just some text"}},
       {"20231231_235958.jpg", "20240229_060708.jpg", "IMG_2.jpg", "notes.jpg"},
       {"IMG_1.jpg -> 20231231_235958.jpg", "IMG_2.jpg -> IMG_2.jpg: " + kNoExifDate(),
        "IMG_3.jpg -> 20240229_060708.jpg", "notes.jpg -> notes.jpg: " + kNoExifDate()},
       2, 2},
      {"a date's FORMAT that makes a separator fails the file", {"-e"}, {"^a", "{mtime:%Y/}a"},
       {{"a.txt", "", kJuly15Noon}, {"b.txt"}}, {"a.txt", "b.txt"}, {"a.txt -> 2024/a.txt: " + kHoldsSeparator()}, 0,
       1},
      // Letter case, ASCII in every encoding.
      {"\\u \\U \\E \\L", {"-e"}, {"^(\\w+) (\\w+)\\.(\\w+)$", "\\u$1_\\U$2\\E.\\L$3"}, {{"my photo.JPG"}},
       {"My_PHOTO.jpg"}, {"my photo.JPG -> My_PHOTO.jpg"}, 1, 0},
      {"\\l the next character, from a variable too", {"-e"}, {"^\\w+", "\\l{base}"}, {{"ABC.txt"}}, {"aBC.txt"},
       {"ABC.txt -> aBC.txt"}, 1, 0},
      // Code page 932: ナ is 83 69 and オ 83 49; upper case must not make
      // ナ's 'i' an 'I' (オ), nor lower case オ's 'I' an 'i' (ナ). 表 holds a
      // backslash's byte, which is no separator there.
      {"code page 932: no byte of a double-byte character changes", {"--name-encoding", "cp932", "-e"},
       {"^.*$", "\\U$0"}, {{"\x83\x69i.txt"}, {"\x82\x60\x82\x82.txt"}},
       {"\x82\x60\x82\x82.TXT", "\x83\x69I.TXT"}, {u8"Ａｂ.txt -> Ａｂ.TXT", u8"ナi.txt -> ナI.TXT"}, 2, 0},
      {"code page 932: lower case alike", {"--name-encoding", "cp932", "-e"}, {"^.*$", "\\L$0"},
       {{"\x83\x49I.TXT"}}, {"\x83\x49i.txt"}, {u8"オI.TXT -> オi.txt"}, 1, 0},
      {"code page 932: the second byte of 表 is no separator", {"--name-encoding", "cp932", "-e"},
       {"^(.*)\\.txt$", "$1_{n}{ext}"}, {{"\x95\x5C.txt"}}, {"\x95\x5C_1.txt"}, {u8"表.txt -> 表_1.txt"}, 1, 0},
  };
  for (const VarRow& row : rows) CheckRow(row);

  if (kWindows) return;
  // UTF-8 names: every letter by Unicode's simple case mapping (ß stays ß;
  // \u gives the title case of ǆ). Windows gives this program its names in
  // code page 932, which has none of these letters.
  const VarRow utf8Rows[] = {
      {"UTF-8: every letter, one for one", {"-e"}, {"^(.*)(\\.txt)$", "\\U$1\\E$2"},
       {{u8"ñandú straße ǆ.txt"}}, {u8"ÑANDÚ STRAßE Ǆ.txt"}, {u8"ñandú straße ǆ.txt -> ÑANDÚ STRAßE Ǆ.txt"}, 1, 0},
      {"UTF-8: \\u is title case", {"-e"}, {"^.", "\\u$0"}, {{u8"ǆemal.txt"}}, {u8"ǅemal.txt"},
       {u8"ǆemal.txt -> ǅemal.txt"}, 1, 0},
  };
  for (const VarRow& row : utf8Rows) CheckRow(row);
}

// {mtime:FORMAT}: the file's modification time in local time, summer time
// or not, by every directive.
TEST_F(CliReplacementTest, ModificationTimeIsLocalTime) {
  TestDir each;
  const std::string folder = MakeHoliday(each, {{"a.txt", "", kJuly15Noon}, {"b.txt", "", kJanuary15Noon}});
  const std::vector<std::string> args = {"-e", folder, "\\w", "{mtime:%Y%m%d-%H%M%S_%y_%j_%%}_$0"};
  std::vector<std::string> dryArgs = args;
  dryArgs.insert(dryArgs.begin(), "-n");
  const CliResult dry = RunInBerlin(dryArgs);
  const CliResult pass = RunInBerlin(args);
  ASSERT_TRUE(pass.finished);
  EXPECT_EQ(0, pass.status) << pass.err;
  EXPECT_EQ("a.txt -> 20240715-140000_24_197_%_a.txt\nb.txt -> 20240115-130000_24_015_%_b.txt\n" + ResultText(2, 0),
            pass.out);
  EXPECT_EQ(pass.out, dry.out);
  EXPECT_EQ(Sorted({"20240115-130000_24_015_%_b.txt", "20240715-140000_24_197_%_a.txt"}), ListNames(folder));
}

TEST_F(CliReplacementTest, FaultyReplacementsAreRefusedBeforeAnything) {
  TestDir dir;
  MakeFiles(dir, {"IMG_1.jpg"});
  const std::string& d = dir.path();
  const RefusalRow rows[] = {
      {"an unknown variable", {"-e", d, "IMG", "pic_{nr}"},
       {"the replacement's '{nr}' is no variable: it takes {n}, {n:W}, {base}, {ext}, {parent}, {mtime:FORMAT} and "
        "{exif:FORMAT}",
        u8"置換文字列の '{nr}' という変数はありません: 使えるのは {n}、{n:W}、{base}、{ext}、{parent}、"
        u8"{mtime:FORMAT}、{exif:FORMAT} です"},
       false},
      {"a bad FORMAT", {"-e", d, "IMG", "{exif:%B}"},
       {"a date's FORMAT in the replacement takes %Y %y %m %d %H %M %S %j and %% (a percent sign), not '%B'",
        u8"置換文字列の日付の FORMAT に使えるのは %Y %y %m %d %H %M %S %j と %% (パーセント記号そのもの) で、'%B' "
        u8"は使えません"},
       false},
      {"a date without FORMAT", {"-e", d, "IMG", "{mtime}"},
       {"{mtime:FORMAT} and {exif:FORMAT} in the replacement need a FORMAT after the colon, such as "
        "{mtime:%Y-%m-%d}",
        u8"置換文字列の {mtime:FORMAT} と {exif:FORMAT} には、コロンの後に {mtime:%Y-%m-%d} のような FORMAT "
        u8"が要ります"},
       false},
      {"an unclosed brace", {"-n", "-e", d, "IMG", "pic_{n"},
       {"the '{' at character 5 of the replacement has no closing '}' (a brace itself is written {{ or }})",
        u8"置換文字列の 5 文字目の '{' を閉じる '}' がありません (波かっこそのものは {{ か }} と書きます)"},
       false},
      {"a brace that closes nothing", {"-e", d, "IMG", "a}"},
       {"the '}' at character 2 of the replacement closes no '{' (a brace itself is written {{ or }})",
        u8"置換文字列の 2 文字目の '}' に対応する '{' がありません (波かっこそのものは {{ か }} と書きます)"},
       false},
      {"a width out of range", {"-e", d, "IMG", "{n:40}"},
       {"the width in the replacement's {n:40} is a number of digits from 1 to 32",
        u8"置換文字列の {n:40} の幅は 1 から 32 までの桁数で書きます"},
       false},
      {"a backslash before another letter", {"-e", d, "IMG", "\\q"},
       {"'\\q' in the replacement is no escape: it takes \\U, \\L, \\E, \\u, \\l, and \\\\ for a backslash",
        u8"置換文字列の '\\q' は使えません: 使えるのは \\U、\\L、\\E、\\u、\\l と、バックスラッシュそのものを表す "
        u8"\\\\ です"},
       false},
      {"a backslash at the end", {"-e", d, "IMG", "a\\"},
       {"a '\\' at the end of the replacement escapes nothing: a backslash itself is written \\\\",
        u8"置換文字列の最後の '\\' の後には文字がありません: バックスラッシュそのものは \\\\ と書きます"},
       false},
      {"--start takes a number", {"-e", "--start", "-1", d, "IMG", "{n}"},
       {"--start takes the number of the first file (0 or more), not '-1'",
        u8"--start には最初のファイルの番号 (0 以上) を指定します ('-1' は指定できません)"},
       true},
      {"--start without --regex", {"--start", "2", d, "IMG", "x"},
       {"--start goes with --regex: it numbers the files for {n} in REPLACEMENT",
        u8"--start は --regex と一緒に使います (置換文字列の {n} の番号を決めます)"},
       true},
  };
  for (const RefusalRow& row : rows) CheckRefusal(row, d);
  // Without --regex the same texts are names as they are.
  const CliResult literal = Cli({d, "IMG", "{nr}$1"});
  EXPECT_EQ(0, literal.status) << literal.err;
  EXPECT_EQ(std::vector<std::string>{"{nr}$1_1.jpg"}, ListNames(d));
}

// The history records the final names, and undo and redo take them back
// and forward as for any pass.
TEST_F(CliReplacementTest, NumberedAndDatedPassIsUndoneAndRedone) {
  TestDir each;
  const std::string folder = MakeHoliday(
      each, {Photo("IMG_9.JPG", "2023:08:01 10:00:00"), Photo("IMG_10.JPG", "2024:01:02 03:04:05"), {"x.txt"}});
  const FolderInvariant check(folder, {temp.path()}, {journal});
  const std::vector<std::string> args = {"-e", folder, "^IMG_\\d+(\\.JPG)$", "{n:2}_{exif:%Y}\\L$1"};
  const CliResult pass = Cli(args);
  EXPECT_EQ(0, pass.status) << pass.err;
  EXPECT_EQ("IMG_9.JPG -> 01_2023.jpg\nIMG_10.JPG -> 02_2024.jpg\n" + ResultText(2, 0), pass.out);
  EXPECT_TRUE(check.Holds(2, 0));

  const CliResult undo = Cli({"--undo", folder});
  EXPECT_EQ(0, undo.status) << undo.out << undo.err;
  EXPECT_EQ(Sorted({"IMG_10.JPG", "IMG_9.JPG", "x.txt"}), ListNames(folder));
  const CliResult redo = Cli({"--redo", folder});
  EXPECT_EQ(0, redo.status) << redo.out << redo.err;
  EXPECT_EQ(Sorted({"01_2023.jpg", "02_2024.jpg", "x.txt"}), ListNames(folder));
  EXPECT_TRUE(check.Holds(2, 0));

  // --json names the reason of a file without a date in words that do not
  // change with the language.
  MakeFile(folder + kPathSeparator + "plain.jpg", "no photo");
  const CliResult json = Cli({"--json", "-n", "-e", folder, "^plain", "{exif:%Y}"});
  EXPECT_EQ(1, json.status);
  EXPECT_NE(std::string::npos, json.out.find("\"old\":\"plain.jpg\",\"new\":\"plain.jpg\",\"status\":\"failed\","
                                             "\"reason\":\"no_exif_date\""))
      << json.out;
}

// With -R every folder counts from the start: each is a pass of its own.
TEST_F(CliReplacementTest, RecursiveRunNumbersEachFolderFromTheStart) {
  TestDir each;
  const std::string top = each / "top";
  MakeDirectory(top);
  MakeDirectory(top + kPathSeparator + "one");
  MakeDirectory(top + kPathSeparator + "two");
  const std::string one = top + kPathSeparator + "one" + kPathSeparator;
  const std::string two = top + kPathSeparator + "two" + kPathSeparator;
  MakeFile(top + kPathSeparator + "x.jpg", "x");
  MakeFile(one + "b.jpg", "b");
  MakeFile(one + "a.jpg", "a");
  MakeFile(two + "c.jpg", "c");
  const CliResult run = Cli({"-R", "--start", "5", "-e", top, "^.*\\.jpg$", "{parent}_{n}.jpg"});
  EXPECT_EQ(0, run.status) << run.err;
  const std::string sep(1, kPathSeparator);
  EXPECT_EQ(Sorted({"one" + sep + "a.jpg -> one" + sep + "one_5.jpg", "one" + sep + "b.jpg -> one" + sep + "one_6.jpg",
                    "two" + sep + "c.jpg -> two" + sep + "two_5.jpg", "x.jpg -> top_5.jpg"}),
            SortedListing(run.out));
  EXPECT_EQ(Sorted({"one", "top_5.jpg", "two"}), ListNames(top));
  EXPECT_EQ(Sorted({"one_5.jpg", "one_6.jpg"}), ListNames(top + kPathSeparator + "one"));
  EXPECT_EQ(std::vector<std::string>{"two_5.jpg"}, ListNames(top + kPathSeparator + "two"));
}

#ifndef _WIN32
// What no EXIF date can come from: a link (not followed), a pipe (which
// would block a reader until a writer comes) and a file the user may not
// read. Each fails alone, with its reason, and the pass goes on.
TEST_F(CliReplacementTest, LinksPipesAndUnreadableFilesFailAlone) {
  TestDir each;
  const std::string folder =
      MakeHoliday(each, {Photo("a.jpg", "2023:12:31 23:59:58"), Photo("shut.jpg", "2022:01:01 00:00:00")});
  ASSERT_EQ(0, symlink("a.jpg", (folder + "/link.jpg").c_str()));
  ASSERT_EQ(0, mkfifo((folder + "/pipe.jpg").c_str(), 0600));
  ASSERT_EQ(0, chmod((folder + "/shut.jpg").c_str(), 0));
  const CliResult run = RunCliBoundByPermissions({"-e", folder, "^(.*)\\.jpg$", "{exif:%Y}_$1.jpg"});
  chmod((folder + "/shut.jpg").c_str(), 0644);
  ASSERT_TRUE(run.finished) << "a pipe held the pass";
  EXPECT_EQ(1, run.status) << run.err;
  EXPECT_EQ("a.jpg -> 2023_a.jpg\nlink.jpg -> link.jpg: failed: no EXIF date\npipe.jpg -> pipe.jpg: failed: no EXIF "
            "date\nshut.jpg -> shut.jpg: failed: it cannot be read: Permission denied\n" +
                ResultText(1, 3),
            run.out);
  EXPECT_EQ(Sorted({"2023_a.jpg", "link.jpg", "pipe.jpg", "shut.jpg"}), ListNames(folder));
}

// Ctrl-C while the files are read for their dates, before the plan has
// renamed anything: nothing is renamed then.
TEST_F(CliReplacementTest, InterruptedWhileReadingDatesRenamesNothing) {
  if (access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is not installed (scripts/bootstrap.sh installs it)";
  TestDir each;
  std::vector<VarFile> photos;
  for (int i = 1; i <= 200; ++i) photos.push_back(Photo("IMG_" + std::to_string(i) + ".jpg", "2024:07:14 09:30:05"));
  const std::string folder = MakeHoliday(each, photos);
  const FolderInvariant check(folder, {temp.path()}, {journal});
  // The signal at the 300th read: each photo is read twice (its bytes,
  // then the end), after the few reads of the program's start, so it comes
  // in the middle of the photos. (The leak check cannot run under a
  // tracer.)
  const CliResult stopped =
      RunCliUnder({"/usr/bin/strace", "-f", "-o", "/dev/null", "-e", "trace=read", "-e",
                   "inject=read:signal=SIGINT:when=300"},
                  {"-e", folder, "^IMG_(\\d+)", "{exif:%Y}_$1"}, {"ASAN_OPTIONS=detect_leaks=0"});
  ASSERT_TRUE(stopped.finished) << stopped.err;
  EXPECT_EQ(130, stopped.status) << stopped.err;
  EXPECT_NE(std::string::npos, stopped.err.find("nomvane-cli: interrupted:")) << stopped.err;
  EXPECT_EQ(ResultText(0, 0), stopped.out);
  EXPECT_TRUE(check.Holds(0, 0));
}
#endif

}  // namespace
