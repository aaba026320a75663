// The order a pass takes its files in (--sort, --reverse), the new names
// from a list (--from), and what the history counts of such passes, run as
// a user runs them on real folders.

#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#endif

#include <string>
#include <vector>

#include "CliFixture.h"
#include "TestDir.h"

namespace {

using CliFromTest = CliFixture;

// The listing without the counts after it.
std::vector<std::string> ListingOf(const std::string& out) {
  // Leaves the per-file lines of a pass that ends in two lines of counts: output of five lines
  // gives the first three. Output shorter than two lines gives an empty list, since the
  // subtraction would otherwise wrap round to a huge size.
  std::vector<std::string> lines = Lines(out);
  lines.resize(lines.size() >= 2 ? lines.size() - 2 : 0);
  return lines;
}

// --history's one line about an entry: "ID  TIME  " cut off.
std::string HistoryLine(const std::string& out, size_t index) {
  const std::vector<std::string> lines = Lines(out);
  // An index past the end gives a readable text in place of a crash, so the caller's comparison
  // fails and shows the whole output. This also covers a caller that passes size() - 1 for an
  // empty history, which wraps to the largest size_t.
  if (index >= lines.size()) return "(no entry " + std::to_string(index) + " in: " + out + ")";
  const std::string& line = lines[index];
  // The ID, then the date and the time, each two blanks apart.
  size_t at = 0;
  // Searching from at + 1 steps past the gap just found. In "1  TIME  pass" the first round finds
  // the gap at 1, the second the one at 7, and the text returned starts at 9 with "pass". With
  // fewer than two gaps the line comes back uncut.
  for (int part = 0; part < 2 && at != std::string::npos; ++part) at = line.find("  ", at + 1);
  return at == std::string::npos ? line : line.substr(at + 2);
}

// One list, the folder it is run on, and what must come of it. The failed count also decides the
// exit status the test expects: 1 when it is not zero, otherwise 0.
struct FromRow {
  const char* name;
  // The exact content of the list file, so tabs, line ends, a byte-order mark and code page 932
  // bytes are spelled out in the rows.
  std::string list;
  bool fromInput;                    // --from - with the list on standard input
  std::vector<std::string> options;  // besides --from
  std::vector<std::string> files;
  // The names in the folder after the pass, in any order, because the test sorts them before
  // comparing. The listing below is compared as it stands.
  std::vector<std::string> after;
  std::vector<std::string> listing;  // in the order it is printed
  unsigned renamed, failed;
};

// Takes each row through a dry run, the pass, an undo, a redo and a second undo, checking the
// folder's names after each step. The steps build on one another: the undo needs the pass's
// record, the redo needs the undo, and the last undo needs the redo.
TEST_F(CliFromTest, ListsRunAsOnePlanInTheChosenOrderAndAreUndoneWhole) {
  // The failing rows show how names depend on each other within a plan. With a, b and c in the
  // folder and the list a to b, b to c, the file c is not in the list and keeps its name. So b
  // cannot move, b's name is not freed, and a fails as well: 0 renamed, 2 failed. In a chain or a
  // cycle each wanted name is given up by another file of the list, so those succeed.
  const FromRow rows[] = {
      {"a chain and a swap, with a byte-order mark, CR LF lines, a comment and an empty line",
       "\xEF\xBB\xBF# the pages\r\n1.jpg\t2.jpg\r\n2.jpg\t3.jpg\r\n\r\nfront.jpg\tback.jpg\r\nback.jpg\tfront.jpg\r\n",
       false, {}, {"1.jpg", "2.jpg", "back.jpg", "front.jpg"}, {"2.jpg", "3.jpg", "back.jpg", "front.jpg"},
       {"1.jpg -> 2.jpg", "2.jpg -> 3.jpg", "back.jpg -> front.jpg", "front.jpg -> back.jpg"}, 4, 0},
      {"a cycle of three from standard input, in natural order whatever the list's", "c\ta\nb\tc\na\tb\n", true, {},
       {"a", "b", "c"}, {"a", "b", "c"}, {"a -> b", "b -> c", "c -> a"}, 3, 0},
      {"a name held by a file the list leaves alone", "a\tb\nc\td\n", false, {}, {"a", "b", "c"},
       {"a", "b", "d"}, {"a -> b: " + kTaken(), "c -> d"}, 1, 1},
      {"a name another file of the list fails to free", "a\tb\nb\tc\n", false, {}, {"a", "b", "c"},
       {"a", "b", "c"}, {"a -> b: " + kTaken(), "b -> c: " + kTaken()}, 0, 2},
      {"a hidden file with --hidden", ".h\tshown\n", false, {"--hidden"}, {".h", "x"}, {"shown", "x"},
       {".h -> shown"}, 1, 0},
      {"a change of letter case only", "a.TXT\ta.txt\n", false, {}, {"a.TXT"}, {"a.txt"}, {"a.TXT -> a.txt"}, 1, 0},
      {"a file the list gives its own name", "a\ta\nb\tx\n", false, {}, {"a", "b"}, {"a", "x"}, {"b -> x"}, 1, 0},
      {"--sort size --reverse: the largest first", "bb\tx\na\ty\nccc\tz\n", false, {"--sort", "size", "--reverse"},
       {"a", "bb", "ccc"}, {"x", "y", "z"}, {"ccc -> z", "bb -> x", "a -> y"}, 3, 0},
      // 表 is 95 5C: its second byte is the byte of a backslash.
      {"names in code page 932", "\x95\x5C.txt\t\x97\xA0.txt\n", false, {"--name-encoding", "cp932"},
       {"\x95\x5C.txt"}, {"\x97\xA0.txt"}, {u8"表.txt -> 裏.txt"}, 1, 0},
      {"only comments: nothing to do", "# nothing yet\n", false, {}, {"a"}, {"a"}, {}, 0, 0},
  };
  for (const FromRow& row : rows) {
    SCOPED_TRACE(row.name);
    TestDir each;
    // The list lives in a folder of its own. Inside the renamed folder it would appear in
    // ListNames and upset the exact comparisons below.
    TestDir lists;
    MakeFiles(each, row.files);
    const std::string list = lists / "renames.txt";
    MakeFile(list, row.list);
    const std::vector<std::string> before = ListNames(each.path());
    // Built before the first run, because the later Holds calls measure against the folder as it
    // is now.
    const FolderInvariant check = Invariant(each.path(), {journal, list});
    std::vector<std::string> args = {"--from", row.fromInput ? "-" : list};
    args.insert(args.end(), row.options.begin(), row.options.end());
    args.push_back(each.path());
    // The dry run gets the same arguments with -n put in front, so its output and exit status can
    // be compared directly with the pass's.
    std::vector<std::string> dryArgs = args;
    dryArgs.insert(dryArgs.begin(), "-n");
    // Rows that read standard input are given "-" as the list's name and are fed the same file as
    // input, so both ways run on identical bytes.
    const auto run = [&](const std::vector<std::string>& with) {
      CliResult result = row.fromInput ? RunCliWithInput(with, list) : RunCli(with);
      EXPECT_TRUE(result.finished) << result.err;
      return result;
    };

    // The dry run has to come before the pass: afterwards the old names are gone and the same list
    // would no longer fit the folder.
    const CliResult dry = run(dryArgs);
    EXPECT_EQ(before, ListNames(each.path())) << "a dry run renames nothing";
    const CliResult pass = run(args);
    // One failed file is enough for status 1, even if others were renamed. A list that renames
    // nothing and fails nothing, such as one of comments alone, still ends with 0.
    EXPECT_EQ(row.failed ? 1 : 0, pass.status) << pass.err;
    EXPECT_EQ("", pass.err);
    EXPECT_EQ(row.listing, ListingOf(pass.out));
    const std::string counts = ResultText(row.renamed, row.failed);
    // Compares just the tail of the output with the counts. The min keeps the start position from
    // wrapping below zero when the output is shorter than the expected text; the comparison then
    // fails normally instead of substr throwing.
    EXPECT_EQ(counts, pass.out.substr(pass.out.size() - std::min(pass.out.size(), counts.size())));
    EXPECT_EQ(pass.out, dry.out) << "the dry run lists what the pass does";
    EXPECT_EQ(pass.status, dry.status);
    EXPECT_EQ(Sorted(row.after), ListNames(each.path())) << "no stand-in left";
    EXPECT_TRUE(check.Holds(static_cast<int32_t>(row.renamed), static_cast<int32_t>(row.failed)));
    // Without this the steps below would look for an entry this row never made, and the last line
    // of the history would not be about it.
    if (row.renamed == 0) continue;  // nothing renamed, nothing recorded

    const CliResult history = Cli({"--history"});
    const Said fromAList = {"new names from a list", u8"一覧からの新しい名前"};
    // The newest entry is the last line of the history, so this picks the pass that has just run.
    const std::string line = HistoryLine(history.out, Lines(history.out).size() - 1);
    EXPECT_NE(std::string::npos, line.find(fromAList())) << line;
    const CliResult undo = Cli({"--undo", "--quiet", each.path()});
    EXPECT_EQ(0, undo.status) << undo.err;
    EXPECT_EQ(before, ListNames(each.path())) << "one undo brings the folder back exactly";
    // The first count is taken against the start, not against the run before: 0 after an undo, and
    // the pass's full number again after the redo below.
    EXPECT_TRUE(check.Holds(0, -1));
    // A redo renames forward again, stand-in steps and all, and an undo
    // takes that back too.
    const CliResult redo = Cli({"--redo", "--quiet", each.path()});
    EXPECT_EQ(0, redo.status) << redo.err;
    EXPECT_EQ(Sorted(row.after), ListNames(each.path())) << "the redo renames as the pass did";
    EXPECT_TRUE(check.Holds(static_cast<int32_t>(row.renamed), -1));
    EXPECT_EQ(0, Cli({"--undo", "--quiet", each.path()}).status);
    EXPECT_EQ(before, ListNames(each.path()));
  }
}

// --json lists a list's pass as it lists any pass: one object a file in the
// pass's order, then the totals.
TEST_F(CliFromTest, AListsPassListsAsJson) {
  MakeFiles(dir, {"a", "b", "c"});
  TestDir lists;
  const std::string list = lists / "renames.txt";
  MakeFile(list, "b\ta\na\tb\nc\tb\n");
  const CliResult refused = Cli({"--json", "--from", list, dir.path()});
  EXPECT_EQ(2, refused.status) << "b is the new name twice";
  EXPECT_EQ("", refused.out);
  // The same file is written again with a list that can be taken. Its lines run b, a, c, while the
  // objects are expected as a, b, c, the natural order of the old names.
  MakeFile(list, "b\ta\na\tb\nc\ta.txt\n");
  const FolderInvariant check = Invariant(dir.path(), {journal, list});
  const CliResult pass = Cli({"--json", "--from", list, dir.path()});
  EXPECT_EQ(0, pass.status) << pass.err;
  const std::vector<std::string> lines = Lines(pass.out);
  // Three objects and one line of totals. This must be an ASSERT, as the lines are indexed up to 3
  // below.
  ASSERT_EQ(4u, lines.size()) << pass.out;
  const char* const olds[] = {"a", "b", "c"};
  const char* const news[] = {"b", "a", "a.txt"};
  for (size_t i = 0; i < 3; ++i) {
    // The closing quote is part of the text searched for, so that the name a is not found in a
    // longer one such as a.txt.
    EXPECT_NE(std::string::npos, lines[i].find(std::string("\"old\":\"") + olds[i] + "\"")) << lines[i];
    EXPECT_NE(std::string::npos, lines[i].find(std::string("\"new\":\"") + news[i] + "\"")) << lines[i];
  }
  EXPECT_NE(std::string::npos, lines[3].find("\"renamed\":3")) << lines[3];
  EXPECT_NE(std::string::npos, lines[3].find("\"failed\":0")) << lines[3];
  EXPECT_TRUE(check.Holds(3, 0));
}

// A list that cannot be taken as a whole is refused before anything: the
// first such line by its number, exit status 2, nothing renamed, nothing
// recorded.
TEST_F(CliFromTest, AListThatCannotBeTakenIsRefusedWithItsLine) {
  MakeFiles(dir, {"a.jpg", "b.jpg", ".hidden"});
  MakeDirectory(dir / "sub");
  TestDir lists;
  const std::string list = lists / "renames.txt";
  // One list that must be refused and the reason expected. Where two lines clash, the reason
  // carries the number of the later line and names the earlier one in its text.
  struct Row {
    const char* name;
    std::string list;
    bool fromInput;
    Said text;  // after "nomvane-cli: " and where the list is
  } rows[] = {
      {"a line without a tab after a good one", "a.jpg\tc.jpg\nb.jpg c.jpg\n", false,
       {"line 2: no tab: each line is OLD, a tab, and NEW", u8"2 行目: タブがありません: 各行は OLD、タブ、NEW です"}},
      {"two tabs", "a.jpg\tc\td\n", false,
       {"line 1: more than one tab: no name holds one", u8"1 行目: タブが 2 つ以上あります: 名前はタブを含みません"}},
      {"a path separator in NEW", "a.jpg\tsub/a.jpg\n", false,
       {"line 1: a name holds a path separator: both are names of files directly in DIR",
        u8"1 行目: 名前にパスの区切りがあります: どちらも DIR の直下のファイルの名前です"}},
      {"a missing file, its line counted past comments and empty lines", "# c\n\na.jpg\tx\nq.jpg\ty\n", false,
       {"line 4: DIR holds no file named 'q.jpg'", u8"4 行目: DIR に 'q.jpg' という名前のファイルはありません"}},
      {"OLD given twice", "a.jpg\tx\nb.jpg\ty\na.jpg\tz\n", false,
       {"line 3: 'a.jpg' is renamed on line 1 already", u8"3 行目: 'a.jpg' は 1 行目ですでに名前を変えています"}},
      {"NEW given twice", "a.jpg\tx\nb.jpg\tx\n", false,
       {"line 2: 'x' is the new name on line 1 already", u8"2 行目: 'x' は 1 行目ですでに新しい名前になっています"}},
      {"a folder", "sub\tdir\n", false,
       {"line 1: 'sub' is a folder (--dirs lets folders take part)",
        u8"1 行目: 'sub' はフォルダです (--dirs を付けるとフォルダも対象になります)"}},
      {"a hidden file without --hidden", ".hidden\tshown\n", false,
       {"line 1: '.hidden' is hidden (--hidden lets hidden files take part)",
        u8"1 行目: '.hidden' は隠しファイルです (--hidden で隠しファイルも対象になります)"}},
      {"standard input", "a.jpg\n", true,
       {"line 1: no tab: each line is OLD, a tab, and NEW", u8"1 行目: タブがありません: 各行は OLD、タブ、NEW です"}},
  };
  // One check serves the whole table: no row may change the folder, so each starts from the same
  // files.
  const FolderInvariant check = Invariant(dir.path(), {journal, list});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MakeFile(list, row.list);
    const std::vector<std::string> args = {"--from", row.fromInput ? "-" : list, dir.path()};
    const CliResult refused = row.fromInput ? RunCliWithInput(args, list) : Cli(args);
    EXPECT_EQ(2, refused.status);
    EXPECT_EQ("", refused.out);
    const Said where = row.fromInput ? Said{"standard input, ", u8"標準入力 の "}
                                     : Said{"'" + list + "', ", "'" + list + u8"' の "};
    EXPECT_EQ("nomvane-cli: " + where() + row.text() + "\n", refused.err);
    // Asked after each row, so a journal left behind is reported under the row that made it.
    EXPECT_EQ(std::vector<std::string>{}, JournalsLeft());
  }
  EXPECT_TRUE(check.Holds(0, 0));
  const CliResult history = Cli({"--history"});
  EXPECT_EQ("", history.out) << "a refused list leaves no entry";

  const std::string missing = lists / "none.txt";
  // The last field is false in the two rows where the command line is in order but the list cannot
  // be read, and true where the options or operands themselves are at fault. The list file still
  // holds the last row's content from above, a line without a tab. The rows that name it
  // nevertheless expect the message about the options, so the command line has to be judged before
  // the list's content.
  const RefusalRow refusals[] = {
      {"a list that does not exist", {"--from", missing, dir.path()},
       {"'" + missing + "' cannot be read: it does not exist", "'" + missing + u8"' を読めません: 存在しません"},
       false},
      {"a folder for a list", {"--from", lists.path(), dir.path()},
       {"'" + lists.path() + "' cannot be read: it is a folder", "'" + lists.path() + u8"' を読めません: フォルダーです"},
       false},
      {"an empty FILE", {"--from=", dir.path()},
       {"--from needs a file: a list of OLD<TAB>NEW lines, or '-' for standard input",
        u8"--from にはファイルが要ります: OLD<タブ>NEW の行の一覧か、標準入力を表す '-'"},
       true},
      {"SEARCH besides the list", {"--from", list, dir.path(), "a"},
       {"with --from, DIR is the only operand: the list gives the new names",
        u8"--from のときオペランドは DIR だけです: 新しい名前は一覧が示します"},
       true},
      {"a pattern besides the list", {"-e", "--from", list, dir.path()},
       {"--from names the files and their new names itself: not with -e, -i, --remove, --first, --all, --include or "
        "--exclude",
        u8"--from はファイルと新しい名前を自分で示します: -e、-i、--remove、--first、--all、--include、--exclude とは使えません"},
       true},
      {"-R", {"-R", "--from", list, dir.path()},
       {"--from goes with a pass over one folder (not with -R, --undo or --history)",
        u8"--from は 1 つのフォルダーの置換にだけ使えます (-R、--undo、--history とは使えません)"},
       true},
      {"a key --sort does not know", {"--sort", "date", dir.path(), "a", "b"},
       {"--sort takes natural, name, mtime or size, not 'date'",
        u8"--sort の値は natural、name、mtime、size のどれかです ('date' ではありません)"},
       true},
      {"--sort without its key", {dir.path(), "a", "b", "--sort"},
       {"--sort needs a value: natural, name, mtime or size", u8"--sort には値が要ります: natural、name、mtime、size のどれか"},
       true},
      {"--reverse with --undo", {"--undo", "--reverse"},
       {"--sort and --reverse order the files of a pass, not of --undo or --history",
        u8"--sort と --reverse は置換のファイルの順を決めるもので、--undo や --history には使えません"},
       true},
  };
  for (const RefusalRow& row : refusals) CheckRefusal(row, dir.path());
}

// --sort and --reverse choose the order of the listing, and with it which
// of the files that want one name has it; the JSON lines follow it too.
TEST_F(CliFromTest, SortChoosesTheOrderAndTheFileThatHasAContestedName) {
  // The first name in the order is the winner: it gets the contested name, and the two after it
  // fail.
  struct Row {
    const char* name;
    std::vector<std::string> options;
    std::vector<std::string> order;  // the files, as listed
  } rows[] = {
      {"natural: numbers as numbers, letters in either case", {}, {"p9.jpg", "p10.jpg", "P11.jpg"}},
      {"name: the bytes", {"--sort", "name"}, {"P11.jpg", "p10.jpg", "p9.jpg"}},
      {"mtime: the oldest first", {"--sort=mtime"}, {"p10.jpg", "P11.jpg", "p9.jpg"}},
      {"size: the smallest first", {"--sort", "size"}, {"P11.jpg", "p9.jpg", "p10.jpg"}},
      {"size reversed", {"--sort", "size", "--reverse"}, {"p10.jpg", "p9.jpg", "P11.jpg"}},
      {"natural reversed", {"--reverse"}, {"P11.jpg", "p10.jpg", "p9.jpg"}},
  };
  const std::string conflict = Said{"failed: '{1}', earlier in order, gets the same new name",
                                    u8"失敗: 順番で先の '{1}' が同じ新しい名前になります"}();
  // Fills the winner's name into a copy of the message, leaving the template whole for the next
  // call. The placeholder must be there: with npos as its position, replace would throw.
  const auto failedFor = [&conflict](const std::string& winner) {
    std::string text = conflict;
    text.replace(text.find("{1}"), 3, winner);
    return text;
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestDir each;
    // Sizes 20, 30, 10; written p10 first, p9 last.
    MakeFile(each / "p10.jpg", std::string(30, 'x'));
    MakeFile(each / "P11.jpg", std::string(10, 'x'));
    MakeFile(each / "p9.jpg", std::string(20, 'x'));
    // Explicit shifts, as files written one right after another could have times too close to
    // order. They make p10 the oldest and p9 the newest. Natural, name, mtime and size thus give
    // four different orders of these files, and a key that is ignored or mixed up with another
    // shows in the listing.
    ShiftModifiedTime(each / "p10.jpg", -300);
    ShiftModifiedTime(each / "P11.jpg", -200);
    ShiftModifiedTime(each / "p9.jpg", -100);
    std::vector<std::string> args = row.options;
    // The pattern turns p9, p10 and P11 alike into q, so the three files compete for q.jpg.
    args.insert(args.end(), {"-e", each.path(), "^[pP]\\d+", "q"});
    const CliResult pass = Cli(args);
    EXPECT_EQ(1, pass.status) << pass.err;
    // Both losers name the first file as the one that has the name; the third does not point at
    // the second, which failed itself.
    const std::vector<std::string> wanted = {row.order[0] + " -> q.jpg",
                                             row.order[1] + " -> q.jpg: " + failedFor(row.order[0]),
                                             row.order[2] + " -> q.jpg: " + failedFor(row.order[0])};
    EXPECT_EQ(wanted, ListingOf(pass.out));
    // The winner's old name is gone and the losers keep theirs. For the mtime row that leaves
    // q.jpg, P11.jpg and p9.jpg.
    std::vector<std::string> after = {"q.jpg", row.order[1], row.order[2]};
    EXPECT_EQ(Sorted(after), ListNames(each.path()));
  }

  // With --fix-conflicts the numbers follow the order; the JSON lines too.
  MakeFile(dir / "b.jpg", std::string(2, 'x'));
  MakeFile(dir / "a.jpg", std::string(3, 'x'));
  MakeFile(dir / "c.jpg", std::string(1, 'x'));
  const CliResult fixed = Cli({"--json", "--sort", "size", "--fix-conflicts", "-e", dir.path(), "^.", "n"});
  // Status 0 where the rows above had 1: a clash settled by a number is no failure.
  EXPECT_EQ(0, fixed.status) << fixed.err;
  const std::vector<std::string> lines = Lines(fixed.out);
  ASSERT_EQ(4u, lines.size()) << fixed.out;
  // The first in order gets the plain name, and the numbering starts at 2 with the second.
  const char* const olds[] = {"c.jpg", "b.jpg", "a.jpg"};
  const char* const news[] = {"n.jpg", "n (2).jpg", "n (3).jpg"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NE(std::string::npos, lines[i].find(std::string("\"old\":\"") + olds[i] + "\"")) << lines[i];
    EXPECT_NE(std::string::npos, lines[i].find(std::string("\"new\":\"") + news[i] + "\"")) << lines[i];
  }
  EXPECT_EQ(Sorted({"n.jpg", "n (2).jpg", "n (3).jpg"}), ListNames(dir.path()));
}

// The history counts files, not renames: a swap is two files though its
// plan makes three renames, a change of letter case one though it makes
// two; so do the undo's own counts. A pass killed in its middle is counted
// from its records, at least what was surely done, "up to" with the rename
// of unknown outcome.
TEST_F(CliFromTest, TheHistoryCountsFilesNotRenames) {
  const Said renamed = {"pass  renamed {1}  failed 0", u8"置換  変更 {1}  失敗 0"};
  const Said undone = {"undo of {2}  undone {1}  not undone 0", u8"置換 {2} の取り消し  元に戻した数 {1}  戻せなかった数 0"};
  const Said upTo = {"up to {1}", u8"最大 {1}"};
  const Said notEnded = {"not ended", u8"終わっていません"};
  // Puts the values into the text's placeholders. {1} must be present, {2} is optional. Calls can
  // be nested: filling "up to {1}" with 2 and putting the result into the pass's text gives "pass
  // renamed up to 2  failed 0".
  const auto fill = [](const Said& text, const std::string& one, const std::string& two = std::string()) {
    std::string filled = text();
    filled.replace(filled.find("{1}"), 3, one);
    if (filled.find("{2}") != std::string::npos) filled.replace(filled.find("{2}"), 3, two);
    return filled;
  };
  // Compares the beginning alone, since a history line goes on after the counts. A line shorter
  // than the text simply does not match.
  const auto starts = [](const std::string& line, const std::string& with) { return line.compare(0, with.size(), with) == 0; };

  MakeFiles(dir, {"a_b", "b_a", "x.TXT"});
  // Exchanges the letters around the underscore, so a_b and b_a want each other's names. The
  // anchors keep x.TXT out of it.
  const CliResult swap = Cli({"-e", dir.path(), "^(.)_(.)$", "$2_$1"});
  EXPECT_EQ(0, swap.status) << swap.err;
  const CliResult letterCase = Cli({dir.path(), "TXT", "txt"});
  EXPECT_EQ(0, letterCase.status) << letterCase.err;
  // Undoes by the entry's ID here, not by folder: 1 is the swap, although the change of letter
  // case came after it and stays in place.
  const CliResult undo = Cli({"--undo", "--quiet", "1"});
  EXPECT_EQ(0, undo.status) << undo.err;
  EXPECT_EQ(Said({"undone 2, not undone 0\n", u8"元に戻した数 2、戻せなかった数 0\n"})(), undo.out);
  const CliResult history = Cli({"--history"});
  EXPECT_TRUE(starts(HistoryLine(history.out, 0), fill(renamed, "2"))) << history.out;
  EXPECT_TRUE(starts(HistoryLine(history.out, 1), fill(renamed, "1"))) << history.out;
  // The filled text reads "undo of 1  undone 2  not undone 0": two files, as for the pass it takes
  // back.
  EXPECT_TRUE(starts(HistoryLine(history.out, 2), fill(undone, "2", "1"))) << history.out;

  // Killed after the second of the swap's three renames (the first file is
  // under its stand-in, the second has its new name, and the record of the
  // second does not say it was made); then after the third.
  TestDir killed;
  MakeFiles(killed, {"a_b", "b_a"});
  const std::vector<std::string> names = ListNames(killed.path());
  RunSeamedCli({"-e", killed.path(), "^(.)_(.)$", "$2_$1"}, "renamed:2");
  RunSeamedCli({"--undo", "--quiet", killed.path()}, "");
  EXPECT_EQ(names, ListNames(killed.path()));
  RunSeamedCli({"-e", killed.path(), "^(.)_(.)$", "$2_$1"}, "renamed:3");
  const CliResult after = Cli({"--history"});
  const std::vector<std::string> lines = Lines(after.out);
  // Three entries from the first part, then the killed pass at 3, its undo at 4 and the second
  // killed pass at 5.
  ASSERT_EQ(6u, lines.size()) << after.out;
  EXPECT_TRUE(starts(HistoryLine(after.out, 3), fill(renamed, fill(upTo, "2")))) << after.out;
  EXPECT_NE(std::string::npos, HistoryLine(after.out, 3).find(notEnded())) << after.out;
  // A plain 2 this time: the text compared starts with "renamed 2", so an "up to" before the
  // number would fail here.
  EXPECT_TRUE(starts(HistoryLine(after.out, 5), fill(renamed, "2"))) << after.out;
  EXPECT_NE(std::string::npos, HistoryLine(after.out, 5).find(notEnded())) << after.out;
  // A pass that never recorded its end can still be undone, even with both files already under
  // their new names.
  Cli({"--undo", "--quiet", killed.path()});
  EXPECT_EQ(names, ListNames(killed.path()));
}

#ifndef _WIN32
// Ctrl-C while the list is still being typed (or piped): what came of it
// is no list, and nothing is renamed or recorded.
TEST_F(CliFromTest, CtrlCWhileTheListIsReadRenamesNothing) {
  MakeFiles(dir, {"a", "b"});
  // One check spans both signals, since neither run may change the folder.
  const FolderInvariant check = Invariant();
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    // The input consists of two complete lines that would make a good list for this folder. What
    // keeps the files as they are must therefore be the interruption, not a refusal of the list.
    const CliResult stopped = RunCliInterruptedReadingInput({"--from", "-", dir.path()}, "a\tx\nb\ty\n", signal);
    EXPECT_TRUE(stopped.finished) << stopped.err;
    // Both signals are expected to end in 130, which is 128 plus the number of SIGINT; SIGTERM
    // gets no status of its own.
    EXPECT_EQ(130, stopped.status) << stopped.err;
    EXPECT_EQ("", stopped.out);
    EXPECT_TRUE(check.Holds(0, 0));
  }
  EXPECT_EQ("", Cli({"--history"}).out);
}
#endif

}  // namespace
