// --atomic run as a user runs it, natively and under Wine: a plan in which
// any file fails renames nothing; a rename the system refuses during the
// pass (a held file) has the renames made taken back through the history;
// a take-back that is itself refused is named and finished by the next
// --undo; a run killed at any of its renames or take-backs is taken back by
// --undo. Every case leaves the folder exactly as it was.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CliFixture.h"

namespace {

class CliAtomicTest : public CliFixture {};

// The lines of an output that mention `text`.
int CountLines(const std::string& out, const std::string& text) {
  int count = 0;
  for (const std::string& line : Lines(out)) count += line.find(text) != std::string::npos ? 1 : 0;
  return count;
}

// The recorded entries' lines (--history) for the fixture's history.
std::vector<std::string> HistoryLines() {
  const CliResult history = RunCli({"--history"});
  return Lines(history.out);
}

TEST_F(CliAtomicTest, APlanInWhichAFileFailsRenamesNothing) {
  // A list of names (--from) whose second line wants a name that is taken.
  TestDir lists;
  const std::string list = lists / "renames.txt";
  MakeFile(list, "a_IMG.jpg\ta.jpg\nb_IMG.jpg\tb_pic.jpg\nc_IMG.jpg\tc.jpg\n");
  struct Row {
    const char* name;
    std::vector<std::string> files;
    std::vector<std::string> options;  // before DIR
    std::vector<std::string> texts;    // after DIR
  };
  const Row rows[] = {
      {"a new name held by a file outside the batch", {"a_IMG.jpg", "b_IMG.jpg", "b_pic.jpg", "c_IMG.jpg"}, {},
       {"IMG", "pic"}},
      {"two files want one name", {"IMG_a.jpg", "IMG_b.jpg", "a.jpg", "ab.jpg"}, {"-e"}, {"^IMG_.", "x"}},
      {"a list of names", {"a_IMG.jpg", "b_IMG.jpg", "b_pic.jpg", "c_IMG.jpg"}, {"--from", list}, {}},
  };
  for (const Row& row : rows) {
    for (const bool dryRun : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (dryRun ? ", dry run" : ""));
      TestDir each;
      MakeFiles(each, row.files);
      FolderInvariant check(each.path());
      std::vector<std::string> args{"--atomic", "--json"};
      if (dryRun) args.emplace_back("--dry-run");
      args.insert(args.end(), row.options.begin(), row.options.end());
      args.push_back(each.path());
      args.insert(args.end(), row.texts.begin(), row.texts.end());
      const CliResult result = RunCli(args);
      ASSERT_TRUE(result.finished);
      EXPECT_EQ(1, result.status) << result.err;
      EXPECT_TRUE(check.Holds(0, -1)) << "nothing is renamed";
      // Every file of the batch is not renamed: the one that fails with its
      // own reason, the others for it.
      const std::vector<std::string> lines = Lines(result.out);
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(1, CountLines(result.out, "\"status\":\"failed\",\"reason\":\"taken\"") +
                       CountLines(result.out, "\"reason\":\"conflict\""))
          << result.out;
      EXPECT_EQ(static_cast<int>(lines.size()) - 2, CountLines(result.out, "\"reason\":\"atomic\"")) << result.out;
      EXPECT_EQ(0, CountLines(result.out, "\"status\":\"renamed\"")) << result.out;
      EXPECT_NE(std::string::npos, lines.back().find("\"renamed\":0")) << lines.back();
      EXPECT_NE(std::string::npos, result.err.find(Said{"nomvane-cli: --atomic: no file is renamed, as 1 of ",
                                                       u8"nomvane-cli: --atomic: "}()))
          << result.err;
      EXPECT_EQ(std::vector<std::string>{}, JournalsLeft(each.path()));
    }
  }
  // Nothing was renamed, so nothing was recorded.
  EXPECT_EQ(std::vector<std::string>{}, HistoryLines());
  // With --fix-conflicts the later file takes a free name and fails not.
  MakeFiles(dir, {"IMG_a.jpg", "IMG_b.jpg"});
  const CliResult fixed = RunCli({"--atomic", "--fix-conflicts", "-e", dir.path(), "^IMG_.", "x"});
  EXPECT_EQ(0, fixed.status) << fixed.err;
  EXPECT_EQ(Sorted({"x (2).jpg", "x.jpg"}), ListNames(dir.path()));
}

// A rename that the system refuses in the middle of the pass: a file held
// against renames (Windows: open without delete sharing; Linux: immutable)
// among a chain and a cycle. The renames made before it are taken back, the
// folder is exactly as it was, the history holds the pass and its undo,
// and the next --undo goes on to the pass before.
TEST_F(CliAtomicTest, ARefusedRenameHasTheRenamesMadeTakenBack) {
  MakeFiles(dir, {"IMG.txt"});
  ASSERT_EQ(0, RunCli({dir.path(), "IMG", "pic"}).status);
  // A cycle (abc -> bca -> cab -> abc), a chain (xyz -> yzx -> zxy) and
  // a file after them in order whose rename is refused.
  MakeFiles(dir, {"abc", "bca", "cab", "xyz", "yzx", "zzy"});
  FolderInvariant check = Invariant();
  {
    FileHold hold(dir / "zzy");
    if (!hold.held()) GTEST_SKIP() << "no way to hold a file against renames here";
    const CliResult result = RunCli({"--atomic", "-e", dir.path(), "^(.)(.)(.)$", "$2$3$1"});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(1, result.status) << result.err;
    EXPECT_TRUE(check.Holds(0, -1)) << result.out << result.err;
    const Said refused{"zzy -> zyz: failed: the system refused the rename: ",
                       u8"zzy -> zyz: 失敗: システムが名前の変更を拒否しました: "};
    EXPECT_EQ(1, CountLines(result.out, refused())) << result.out;
    const Said takenBack{"failed: taken back (--atomic), as renaming 'zzy' was refused: ",
                         u8"の名前の変更が拒否されたため名前を元に戻しました (--atomic)"};
    EXPECT_EQ(5, CountLines(result.out, takenBack())) << "every rename before it was made and taken back\n"
                                                      << result.out;
    EXPECT_NE(std::string::npos, result.out.find(ResultText(0, 6))) << result.out;
    const Said told{"nomvane-cli: --atomic: renaming 'zzy' was refused, so the renames made before it were taken back",
                    u8"nomvane-cli: --atomic: 'zzy' の名前の変更が拒否されたため"};
    EXPECT_EQ(0u, result.err.find(told())) << result.err;
    EXPECT_EQ(std::vector<std::string>{}, JournalsLeft());
  }
  const std::vector<std::string> history = HistoryLines();
  ASSERT_EQ(3u, history.size());
  EXPECT_EQ(1, CountLines(history[2], Said{"undo of 2", u8"置換 2 の取り消し"}())) << history[2];
  // The pass before is the next to undo: the taken-back pass is undone.
  const CliResult undo = RunCli({"--undo", dir.path()});
  EXPECT_EQ(0, undo.status) << undo.err;
  EXPECT_TRUE(Exists(dir / "IMG.txt"));
  EXPECT_TRUE(check.Holds(1, -1));
}

// The take-back itself refused: the first file renamed is held against
// renames right after its rename (the seam's hold, as another program
// opening it then would), and a later file's rename is refused. The run
// names the file it could not take back (exit 3); once the hold is gone,
// the next --undo finishes the take-back.
TEST_F(CliAtomicTest, ATakeBackThatIsRefusedIsNamedAndTheNextUndoFinishesIt) {
  MakeFiles(dir, {"a_IMG.jpg", "b_IMG.jpg", "c_IMG.jpg"});
  FolderInvariant check = Invariant();
  {
    FileHold hold(dir / "c_IMG.jpg");
    if (!hold.held()) GTEST_SKIP() << "no way to hold a file against renames here";
    const CliResult result = RunSeamedCli({"--atomic", dir.path(), "IMG", "pic"}, "hold:1");
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(3, result.status) << result.out << result.err;
    const Said kept{"a_IMG.jpg -> a_pic.jpg: failed: it keeps the name 'a_pic.jpg': not undone: the rename is refused (",
                    u8"a_IMG.jpg -> a_pic.jpg: 失敗: 'a_pic.jpg' という名前のままです: 元に戻せません: "};
    EXPECT_EQ(1, CountLines(result.out, kept())) << result.out;
    EXPECT_EQ(1, CountLines(result.out, "b_IMG.jpg -> b_pic.jpg: ")) << result.out;
    EXPECT_EQ(Sorted({"a_pic.jpg", "b_IMG.jpg", "c_IMG.jpg"}), ListNames(dir.path()));
    EXPECT_NE(std::string::npos, result.err.find(Said{"--undo finishes taking them back", u8"--undo で残りを"}()))
        << result.err;
  }
  // Linux: the seam's immutable flag outlives it; a hold of the test's own
  // clears it as it ends. (Windows: the seam's handle went with it.)
  { FileHold release(dir / "a_pic.jpg"); }
  const CliResult undo = RunCli({"--undo", dir.path()});
  EXPECT_EQ(0, undo.status) << undo.out << undo.err;
  EXPECT_TRUE(check.Holds(0, -1)) << undo.out;
}

// Killed at each rename of an atomic run, its take-back's included (before
// the rename and after it), then undone until the history has nothing left
// to undo: the folder is exactly as before. (Natively CliKill ends it at
// every call that changes the disk; under Wine, where the Wine server makes
// the renames, only the seam can choose the moment.)
TEST_F(CliAtomicTest, KilledAtEachRenameOrTakeBackAndUndoneLeavesTheFolderAsItWas) {
  // Three renames (a cycle of two through a stand-in), the refusal, and
  // three take-backs: in one folder, and with -R, where the refusal comes
  // in a subfolder and the take-back is of the folder before it. (With -R
  // the run's plans are checked first as a dry run, whose four steps the
  // seam hears too.)
  for (const bool recursive : {false, true}) {
    for (int n = 1; n <= (recursive ? 11 : 7); ++n) {
      for (const char* when : {"renaming:", "renamed:"}) {
        const std::string kill = when + std::to_string(n);
        SCOPED_TRACE(std::string(recursive ? "-R " : "") + kill);
        TestDir each;
        MakeFiles(each, {"ab", "ba"});
        std::string held = each / "zy_held";
        if (recursive) {
          MakeDirectory(each / "sub");
          held = (each / "sub") + kPathSeparator + "zy_held";
        }
        MakeFile(held, "zy_held");
        FolderInvariant check(each.path());
        {
          FileHold hold(held);
          if (!hold.held()) GTEST_SKIP() << "no way to hold a file against renames here";
          std::vector<std::string> args{"--atomic", "-e", "--quiet", each.path(), "^(.)(.)", "$2$1"};
          if (recursive) args.insert(args.begin(), "-R");
          // Killed, or ended by itself where the kill came after its end.
          (void)RunSeamedCli(args, kill);
        }
        std::string said;
        for (int undos = 0; undos < 3; ++undos) {
          const CliResult undo = RunCli({"--undo", "--quiet", each.path()});
          ASSERT_TRUE(undo.finished);
          said += undo.out + undo.err;
          if (undo.status != 0) break;
        }
        EXPECT_TRUE(check.Holds(0, -1)) << said;
        if (HasFailure()) return;
      }
    }
  }
}

// -R: all or nothing for the whole run. A file that fails in a subfolder
// renames nothing in any folder; a rename refused in a subfolder takes back
// the renames of the folders before it too, whose files are listed again
// as taken back; the tree is exactly as before either way.
TEST_F(CliAtomicTest, WithRecursiveTheWholeRunIsAllOrNothing) {
  const std::string sub = std::string("sub") + kPathSeparator;
  for (const bool refusal : {false, true}) {
    SCOPED_TRACE(refusal ? "a rename refused in a subfolder" : "a file that fails in a subfolder");
    TestDir each;
    MakeFiles(each, {"a_IMG.jpg", "b_IMG.jpg"});
    MakeDirectory(each / "sub");
    MakeFile((each / "sub") + kPathSeparator + "a_IMG.jpg", "sub a");
    MakeFile((each / "sub") + kPathSeparator + "b_IMG.jpg", "sub b");
    if (!refusal) MakeFile((each / "sub") + kPathSeparator + "b_pic.jpg", "taken");
    FolderInvariant check(each.path());
    {
      // sub's first file: the refusing folder has made no rename itself.
      FileHold hold((each / "sub") + kPathSeparator + (refusal ? "a_IMG.jpg" : "b_IMG.jpg"));
      if (refusal && !hold.held()) GTEST_SKIP() << "no way to hold a file against renames here";
      const CliResult result = RunCli({"--atomic", "-R", each.path(), "IMG", "pic"});
      ASSERT_TRUE(result.finished);
      EXPECT_EQ(1, result.status) << result.out << result.err;
      EXPECT_TRUE(check.Holds(0, -1)) << result.out << result.err;
      EXPECT_NE(std::string::npos, result.out.find(ResultText(0, 4))) << result.out;
      const std::string cause = sub + (refusal ? "a_IMG.jpg" : "b_IMG.jpg");
      if (refusal) {
        // DIR's two files: renamed and listed so, then taken back, listed
        // again.
        EXPECT_EQ(2, CountLines(result.out, Said{"failed: taken back (--atomic), as renaming '" + cause + "' was refused",
                                                 u8"'" + cause + u8"' の名前の変更が拒否されたため名前を元に戻しました"}()))
            << result.out;
        EXPECT_EQ(1, CountLines(result.out, Said{"failed: not renamed (--atomic), as renaming '" + cause + "' was refused",
                                                 u8"'" + cause + u8"' の名前の変更が拒否されたため名前を変えませんでした"}()))
            << result.out;
        EXPECT_EQ(0u, result.err.find(Said{"nomvane-cli: --atomic: renaming '" + cause + "' was refused",
                                           u8"nomvane-cli: --atomic: '" + cause + u8"' の名前の変更が拒否されたため"}()))
            << result.err;
      } else {
        EXPECT_EQ(3, CountLines(result.out, Said{"failed: not renamed (--atomic), as '" + cause + "' fails",
                                                 u8"失敗: '" + cause + u8"' が失敗するため名前を変えませんでした"}()))
            << result.out;
        EXPECT_NE(std::string::npos, result.err.find(Said{"--atomic: no file is renamed, as 1 of 4 files fail",
                                                          u8"4 個のファイルのうち 1 個が失敗するため"}()))
            << result.err;
      }
    }
    // Nothing is left for --undo over the tree.
    const CliResult undo = RunCli({"--undo", each.path()});
    EXPECT_EQ(2, undo.status) << undo.out << undo.err;
    EXPECT_TRUE(check.Holds(0, -1));
  }
}

TEST_F(CliAtomicTest, RefusedWhereItCannotHoldItsPromise) {
  MakeFiles(dir, {"IMG_1.jpg"});
  const std::string d = dir.path();
  const std::vector<RefusalRow> rows = {
      {"without a history", {"--atomic", "--no-history", d, "IMG", "pic"},
       {"--atomic takes its renames back through the history: it does not go with --no-history",
        u8"--atomic は変えた名前を履歴を使って元に戻すため、--no-history とは使えません"},
       true},
      {"with --undo", {"--atomic", "--undo", d},
       {"--atomic goes with a pass (not with --undo or --history)",
        u8"--atomic は置換にだけ使えます (--undo、--history とは使えません)"},
       true},
  };
  for (const RefusalRow& row : rows) CheckRefusal(row, d);
}

}  // namespace
