// nomvane-cli --recursive as a user meets it: the built program run as its
// own process over real nested folders, natively and under Wine, with real
// symbolic links (under Wine made on the Linux side, as a user's would be),
// a real bind mount and a folder that permissions shut; the tree is checked
// afterwards, the folders around it too.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CliFixture.h"
#include "FolderInvariant.h"
#include "Journal.h"
#include "System.h"
#include "TestDir.h"
#ifdef _WIN32
#include <windows.h>

#include "WineLinux.h"
#endif

namespace {



const Said kDryRun = {"nomvane-cli: dry run: nothing was renamed\n", u8"nomvane-cli: 試行のみ: 名前は何も変更していません\n"};

// A path written with '/' in the platform's own form.
std::string Native(std::string path) {
  std::replace(path.begin(), path.end(), '/', kPathSeparator);
  return path;
}

// Runs a Linux command on the Linux side (natively the shell itself).
bool Linux(const std::string& command) {
#ifdef _WIN32
  return RunLinuxCommand(command) == 0;
#else
  return std::system(command.c_str()) == 0;
#endif
}

std::string LinuxOf(const std::string& path) {
#ifdef _WIN32
  return LinuxPath(path);
#else
  return path;
#endif
}

// Symbolic links and mounts made on the Linux side, undone before the
// folders go, so that no cleanup ever follows one of them.
class LinuxMade {
 public:
  ~LinuxMade() {
    for (auto it = m_undo.rbegin(); it != m_undo.rend(); ++it) Linux(*it);
  }
  bool Link(const std::string& target, const std::string& link) {
    if (!Linux("ln -s '" + LinuxOf(target) + "' '" + LinuxOf(link) + "'")) return false;
    m_undo.push_back("rm -f '" + LinuxOf(link) + "'");
    return true;
  }
  bool BindMount(const std::string& folder, const std::string& on) {
    if (!Linux("mount --bind '" + LinuxOf(folder) + "' '" + LinuxOf(on) + "' 2>/dev/null")) return false;
    m_undo.push_back("umount '" + LinuxOf(on) + "'");
    return true;
  }

 private:
  std::vector<std::string> m_undo;
};

class CliTreeTest : public CliFixture {
 protected:

  // The tree of most tests: a target file at each of three depths and in a
  // second folder, a hidden folder and a hidden file, a file the search
  // does not match; and links the run must not follow: to a folder outside
  // that holds a target file, and back to DIR itself.
  void MakeTree() {
    for (const char* folder : {"a", "a/b", "c", ".h"}) MakeDirectory(dir / Native(folder));
    for (const char* file : {"IMG_0.JPG", "a/IMG_1.JPG", "a/b/IMG_2.JPG", "a/b/notes.txt", "c/IMG_3.JPG",
                             ".h/IMG_4.JPG", "a/.IMG_5.JPG"}) {
      MakeFile(dir / Native(file), file);
    }
    MakeHidden(dir / ".h");
    MakeHidden(dir / Native("a/.IMG_5.JPG"));
    MakeFile(outside / "IMG_9.JPG", "outside");
    ASSERT_TRUE(made.Link(outside.path(), dir / Native("a/out")));
    ASSERT_TRUE(made.Link(dir.path(), dir / Native("a/b/up")));
  }

  TestDir outside;
  LinuxMade made;  // undone first
};

TEST_F(CliTreeTest, EveryFolderOncePassedAsOneRunWithoutFollowingLinks) {
  MakeTree();
  const std::string listing = Native("IMG_0.JPG -> pic_0.JPG\n"
                                     "a/IMG_1.JPG -> a/pic_1.JPG\n"
                                     "a/b/IMG_2.JPG -> a/b/pic_2.JPG\n"
                                     "c/IMG_3.JPG -> c/pic_3.JPG\n") +
                              ResultText(4, 0);

  FolderInvariant unchanged(dir.path(), {outside.path(), temp.path()});
  const CliResult dry = Cli({"-R", "--dry-run", dir.path(), "IMG", "pic"});
  EXPECT_EQ(0, dry.status) << dry.err;
  EXPECT_EQ(listing, dry.out);
  EXPECT_EQ(kDryRun(), dry.err);
  EXPECT_TRUE(unchanged.Holds(0, 0));

  FolderInvariant invariant(dir.path(), {outside.path(), temp.path()}, {journal});
  const CliResult run = Cli({"--recursive", dir.path(), "IMG", "pic"});
  EXPECT_EQ(0, run.status) << run.err;
  EXPECT_EQ(dry.out, run.out) << "the dry run's standard output is the run's, byte for byte";
  EXPECT_EQ("", run.err);
  EXPECT_TRUE(Exists(dir / Native(".h/IMG_4.JPG"))) << "a hidden folder stays out";
  EXPECT_TRUE(Exists(dir / Native("a/.IMG_5.JPG"))) << "a hidden file stays out";
  EXPECT_TRUE(Exists(outside / "IMG_9.JPG")) << "a link to a folder is not followed";
  EXPECT_FALSE(Exists(journal)) << "each folder's pass removes its journal";
  EXPECT_TRUE(invariant.Holds(4, 0));
}

// One order whatever the disk's: the folders of one parent in natural
// order, each folder's files (in natural order) before the folders under
// it; the listing, the JSON lines and a conflict's winner follow it.
TEST_F(CliTreeTest, FoldersAndFilesComeInNaturalOrderEachFolderBeforeItsSubfolders) {
  for (const char* folder : {"d10", "d2", "d2/e", "D3"}) MakeDirectory(dir / Native(folder));
  for (const char* file : {"x10.txt", "x2.txt", "X3.txt", "d10/x1.txt", "d2/x1.txt", "d2/e/x1.txt", "D3/x1.txt",
                           "d2/x01.TXT"}) {
    MakeFile(dir / Native(file), file);
  }
  FolderInvariant invariant(dir.path(), {temp.path()}, {journal});
  const CliResult dry = Cli({"-R", "--dry-run", "-e", dir.path(), "^x0?(\\d+)\\.(?i:txt)$", "y$1.txt"});
  const std::string failed = ": " + Said{"failed: 'x01.TXT', earlier in order, gets the same new name",
                                         u8"失敗: 順番で先の 'x01.TXT' が同じ新しい名前になります"}();
  EXPECT_EQ(Native("x2.txt -> y2.txt\n"
                   "x10.txt -> y10.txt\n"
                   "d2/x01.TXT -> d2/y1.txt\n"
                   "d2/x1.txt -> d2/y1.txt") + failed + "\n" +
                Native("d2/e/x1.txt -> d2/e/y1.txt\n"
                       "D3/x1.txt -> D3/y1.txt\n"
                       "d10/x1.txt -> d10/y1.txt\n") +
                ResultText(6, 1),
            dry.out);
  EXPECT_EQ(1, dry.status) << dry.err;
  const CliResult run = Cli({"-R", "-e", dir.path(), "^x0?(\\d+)\\.(?i:txt)$", "y$1.txt"});
  EXPECT_EQ(1, run.status) << run.err;
  EXPECT_EQ(dry.out, run.out) << "the dry run lists what the run does, in its order";
  EXPECT_TRUE(invariant.Holds(6, 1));
  ASSERT_EQ(0, Cli({"--undo", "--quiet", dir.path()}).status);
  // --fix-conflicts within each folder: the later one gets the next number.
  const CliResult fixed = Cli({"-R", "--fix-conflicts", "-e", dir.path(), "^x0?(\\d+)\\.(?i:txt)$", "y$1.txt"});
  EXPECT_EQ(0, fixed.status) << fixed.err;
  EXPECT_NE(std::string::npos, fixed.out.find(Native("d2/x1.txt -> d2/y1 (2).txt\n"))) << fixed.out;
  EXPECT_TRUE(invariant.Holds(7, 0));
}

// --dirs: folders are entries of their folder's batch, each renamed after
// everything inside it; the listing keeps the run's order (each folder's
// entries, then its subfolders'), the dry run lists what the run does, and
// undo and redo take the whole run back and forward, the folders' renames
// and their contents' each in the order that finds them.
TEST_F(CliTreeTest, DirsRenameFoldersAfterTheirContentsAndUndoAndRedoTheRunWhole) {
  for (const char* folder : {"IMG_a", "IMG_a/IMG_b", "c"}) MakeDirectory(dir / Native(folder));
  for (const char* file : {"IMG_1.jpg", "IMG_a/IMG_2.jpg", "IMG_a/IMG_b/IMG_3.jpg", "c/IMG_4.jpg"}) {
    MakeFile(dir / Native(file), file);
  }
  const std::vector<std::string> before = TreeOf(dir.path());
  const std::vector<std::string> after = {"c/",
                                          "c/pic_4.jpg=c/IMG_4.jpg",
                                          "pic_1.jpg=IMG_1.jpg",
                                          "pic_a/",
                                          "pic_a/pic_2.jpg=IMG_a/IMG_2.jpg",
                                          "pic_a/pic_b/",
                                          "pic_a/pic_b/pic_3.jpg=IMG_a/IMG_b/IMG_3.jpg"};
  const std::string listing = Native("IMG_1.jpg -> pic_1.jpg\n"
                                     "IMG_a -> pic_a\n"
                                     "c/IMG_4.jpg -> c/pic_4.jpg\n"
                                     "IMG_a/IMG_2.jpg -> IMG_a/pic_2.jpg\n"
                                     "IMG_a/IMG_b -> IMG_a/pic_b\n"
                                     "IMG_a/IMG_b/IMG_3.jpg -> IMG_a/IMG_b/pic_3.jpg\n") +
                              ResultText(6, 0);
  const CliResult dry = Cli({"-R", "--dirs", "-n", dir.path(), "IMG", "pic"});
  EXPECT_EQ(0, dry.status) << dry.err;
  EXPECT_EQ(listing, dry.out);
  EXPECT_EQ(before, TreeOf(dir.path()));
  const CliResult run = Cli({"-R", "--dirs", dir.path(), "IMG", "pic"});
  EXPECT_EQ(0, run.status) << run.err;
  EXPECT_EQ(listing, run.out);
  EXPECT_EQ(after, TreeOf(dir.path()));
  EXPECT_FALSE(Exists(journal));

  const struct {
    const char* move;
    const std::vector<std::string>& tree;
  } moves[] = {{"--undo", before}, {"--redo", after}, {"--undo", before}};
  for (const auto& move : moves) {
    SCOPED_TRACE(move.move);
    // The dry run finds each folder's contents where the folder still
    // stands, and lists what the move then does.
    const std::vector<std::string> was = TreeOf(dir.path());
    const CliResult dryMove = Cli({move.move, "--dry-run", dir.path()});
    EXPECT_EQ(0, dryMove.status) << dryMove.out << dryMove.err;
    EXPECT_EQ(was, TreeOf(dir.path())) << "the dry run moves nothing";
    const CliResult done = Cli({move.move, dir.path()});
    EXPECT_EQ(0, done.status) << done.out << done.err;
    EXPECT_EQ(dryMove.out, done.out) << "the dry run lists what the move does";
    EXPECT_EQ(move.tree, TreeOf(dir.path()));
  }
  // Without --dirs no folder takes part, with -R or without.
  const CliResult files = Cli({"-R", "--include", "IMG_a*", dir.path(), "IMG", "pic"});
  EXPECT_EQ(2, files.status) << files.out;
  EXPECT_EQ(before, TreeOf(dir.path()));
}

// --sort and --reverse order the folders of one parent as they order each
// folder's files; DIR's own files still come before its subfolders.
TEST_F(CliTreeTest, SortAndReverseOrderTheFoldersAndEachFoldersFiles) {
  for (const char* folder : {"a", "b", "c"}) MakeDirectory(dir / folder);
  for (const char* file : {"x9", "a/x1", "a/x2", "b/x1", "c/x1"}) MakeFile(dir / Native(file), file);
  // Oldest first: b, c, a; in a, x2 before x1. A folder's time last, as
  // its files' making stamps it.
  ShiftModifiedTime(dir / Native("a/x2"), -500);
  ShiftModifiedTime(dir / Native("a/x1"), -400);
  ShiftModifiedTime(dir / "b", -300);
  ShiftModifiedTime(dir / "c", -200);
  ShiftModifiedTime(dir / "a", -100);
  struct Row {
    const char* name;
    std::vector<std::string> options;
    std::vector<std::string> order;  // the files as listed
  } rows[] = {
      {"natural", {}, {"x9", "a/x1", "a/x2", "b/x1", "c/x1"}},
      {"natural reversed", {"--reverse"}, {"x9", "c/x1", "b/x1", "a/x2", "a/x1"}},
      {"the oldest first", {"--sort", "mtime"}, {"x9", "b/x1", "c/x1", "a/x2", "a/x1"}},
      {"the newest first", {"--sort", "mtime", "--reverse"}, {"x9", "a/x1", "a/x2", "c/x1", "b/x1"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> args = {"-R", "--dry-run"};
    args.insert(args.end(), row.options.begin(), row.options.end());
    args.insert(args.end(), {dir.path(), "x", "y"});
    const CliResult dry = Cli(args);
    EXPECT_EQ(0, dry.status) << dry.err;
    std::string wanted;
    for (const std::string& file : row.order) {
      std::string renamed = file;
      renamed[renamed.size() - 2] = 'y';
      wanted += Native(file + " -> " + renamed + "\n");
    }
    EXPECT_EQ(wanted + ResultText(5, 0), dry.out);
  }
}

TEST_F(CliTreeTest, MaxDepthCountsFoldersBelowDir) {
  MakeTree();
  FolderInvariant invariant(dir.path(), {outside.path()});
  const struct {
    const char* depth;
    std::vector<const char*> renamed;
  } rows[] = {
      {"0", {"IMG_0.JPG"}},
      {"1", {"IMG_0.JPG", "a/IMG_1.JPG", "c/IMG_3.JPG"}},
      {"2", {"IMG_0.JPG", "a/IMG_1.JPG", "a/b/IMG_2.JPG", "c/IMG_3.JPG"}},
      {"9", {"IMG_0.JPG", "a/IMG_1.JPG", "a/b/IMG_2.JPG", "c/IMG_3.JPG"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string("--max-depth ") + row.depth);
    const CliResult dry = Cli({"-R", "--max-depth", row.depth, "--dry-run", dir.path(), "IMG_", "x_"});
    EXPECT_EQ(0, dry.status) << dry.err;
    std::vector<std::string> expected;
    for (const char* file : row.renamed) {
      const std::string path = Native(file);
      const size_t name = path.rfind(kPathSeparator) + 1;  // 0 when there is none
      expected.push_back(path + " -> " + path.substr(0, name) + "x_" + path.substr(name + 4));
    }
    std::vector<std::string> lines = Lines(dry.out);
    lines.resize(lines.size() - 2);
    EXPECT_EQ(expected, lines);
  }
  EXPECT_TRUE(invariant.Holds(0, 0));
}

TEST_F(CliTreeTest, RefusalsTouchNothing) {
  MakeTree();
  // A folder with no target file anywhere under it: the window's refusal.
  TestDir empty;
  MakeDirectory(empty / "sub");
  MakeFile(empty / Native("sub/.IMG_hidden"));
  MakeHidden(empty / Native("sub/.IMG_hidden"));
  FolderInvariant invariant(dir.path(), {outside.path(), temp.path()});
  const std::string d = dir.path();
  const Said separatorRefused = {
      "with --recursive the replacement cannot hold a path separator: the file would move into another folder of "
      "the run",
      u8"--recursive では置換文字列にパスの区切り文字を含められません: ファイルがこの実行の別のフォルダーへ移ってしまいます"};
  const Said depthRefused = {"--max-depth takes a number of folders below DIR (0 or more), not '{1}'",
                             u8"--max-depth には DIR から下へ何段のフォルダーまでかを 0 以上の数で指定してください "
                             u8"('{1}' は使えません)"};
  const auto depth = [&](const std::string& given) {
    std::string text = depthRefused();
    return text.replace(text.find("{1}"), 3, given);
  };
  struct Row {
    std::vector<std::string> args;
    std::string text;  // the first line on standard error, after "nomvane-cli: "
  };
  std::vector<Row> rows = {
      {{"-R", d, "IMG", "b/IMG"}, separatorRefused()},
      {{"--dirs", "--undo", d},
       Said{"--dirs goes with a pass, not with --undo or --history (an undo takes back the folders a pass renamed)",
            u8"--dirs は置換に使うもので、--undo や --history には使えません (取り消しはその置換が変えたフォルダーの名前も元に戻します)"}()},
      {{"-R", "--all", d, "IMG", "../"}, separatorRefused()},
      {{"--max-depth", "1", d, "IMG", "x"},
       Said{"--max-depth goes with --recursive", u8"--max-depth は --recursive と一緒に使います"}()},
      {{"--fix-conflicts", "--undo", d},
       Said{"--fix-conflicts goes with a pass (not with --undo or --history)",
            u8"--fix-conflicts は置換にだけ使えます (--undo、--history とは使えません)"}()},
      {{"-R", "--max-depth", "-1", d, "IMG", "x"}, depth("-1")},
      {{"-R", "--max-depth=one", d, "IMG", "x"}, depth("one")},
      {{"-R", d, "IMG", "x", "--max-depth"},
       Said{"--max-depth needs a value", u8"--max-depth には値を指定してください"}()},
      {{"-R", "--undo", d},
       Said{"--recursive, --hidden, --include and --exclude choose the files of a pass, not of --undo or --history",
            u8"--recursive、--hidden、--include、--exclude は置換の対象ファイルを選ぶもので、--undo や --history "
            u8"には使えません"}()},
  };
  if (kWindows) rows.push_back({{"-R", d, "IMG", "b\\IMG"}, separatorRefused()});
  for (const Row& row : rows) {
    std::string shown;
    for (const std::string& arg : row.args) shown += " " + arg;
    SCOPED_TRACE(shown);
    const CliResult result = Cli(row.args);
    EXPECT_EQ(2, result.status);
    EXPECT_EQ("", result.out);
    const std::vector<std::string> lines = Lines(result.err);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("nomvane-cli: " + row.text, lines[0]);
  }
  const CliResult none = Cli({"-R", empty.path(), "IMG", "x"});
  EXPECT_EQ(2, none.status);
  const std::string& shownPath = empty.path();
  EXPECT_EQ((Said{"nomvane-cli: the folder '" + shownPath + "' and the folders under it hold no file to rename\n",
                  u8"nomvane-cli: ファイル存在エラー: 指定ディレクトリとその下のディレクトリ内にファイルが存在しません。 '" +
                      shownPath + "'\n"}()),
            none.err);
  EXPECT_TRUE(invariant.Holds(0, 0));
}

// The run is recorded as one: --undo DIR takes every folder's renames back,
// also after the run was killed just after any one of its renames.
TEST_F(CliTreeTest, RunIsUndoneWholeAlsoWhenKilledInItsMiddle) {
  MakeTree();
  FolderInvariant invariant(dir.path(), {outside.path()}, {journal});
  ASSERT_EQ(0, Cli({"-R", dir.path(), "IMG", "pic"}).status);
  const CliResult undo = Cli({"--undo", dir.path()});
  EXPECT_EQ(0, undo.status) << undo.out << undo.err;
  EXPECT_TRUE(invariant.Holds(0, 0)) << "every file back under its name";
  for (int renamed = 1; renamed <= 4; ++renamed) {
    SCOPED_TRACE("killed after rename " + std::to_string(renamed));
    const CliResult killed = RunSeamedCli({"-R", dir.path(), "IMG", "pic"}, "renamed:" + std::to_string(renamed));
    EXPECT_NE(0, killed.status);
    const CliResult back = Cli({"--undo", dir.path()});
    EXPECT_EQ(0, back.status) << back.out << back.err;
    EXPECT_TRUE(invariant.Holds(0, 0));
  }
}

// A recursive run with --dirs (the files of two folders swapped, then the
// two folders themselves by their parent's batch) killed just before and
// just after each of its renames, through the test build's seam (under
// Wine the Wine server makes the renames, where strace cannot stop them),
// and undone until nothing is left to undo: the tree is as it was.
TEST_F(CliTreeTest, RunWithFoldersKilledAtEachRenameIsUndoneWhole) {
  const auto make = [this] {
    for (const char* folder : {"ab", "ba"}) MakeDirectory(dir / folder);
    for (const char* file : {"ab/ab", "ab/ba", "ba/ab", "ab.txt"}) MakeFile(dir / Native(file), file);
  };
  make();
  const std::vector<std::string> before = TreeOf(dir.path());
  const std::vector<std::string> args = {"-R", "--dirs", "-e", "--quiet", dir.path(), "^(a|b)(a|b)", "$2$1"};
  for (const char* point : {"renaming:", "renamed:"}) {
    for (int n = 1; n <= 8; ++n) {
      const std::string at = point + std::to_string(n);
      SCOPED_TRACE("killed at " + at);
      const CliResult killed = RunSeamedCli(args, at);
      EXPECT_NE(0, killed.status) << "the seam ends the run";
      std::string said;
      for (int undos = 0; undos < 4; ++undos) {
        const CliResult undo = Cli({"--undo", "--quiet", dir.path()});
        said += undo.err;
        if (undo.status != 0) break;
      }
      EXPECT_EQ(before, TreeOf(dir.path())) << said;
      if (HasFailure()) return;
    }
  }
}

// The README's example: a photo tree's upper-case extensions made lower
// case (on Windows a rename in letter case alone), one folder at a time.
// With --json each file is named by its path inside DIR.
TEST_F(CliTreeTest, ReadmeExampleLowersTheExtensionsOfATree) {
  for (const char* folder : {"100CANON", "101CANON"}) MakeDirectory(dir / folder);
  for (const char* file : {"100CANON/IMG_0001.JPG", "101CANON/IMG_0002.JPG", "101CANON/notes.TXT", "IMG_0003.jpg"}) {
    MakeFile(dir / Native(file), file);
  }
  FolderInvariant invariant(dir.path(), {temp.path()}, {journal});
  const CliResult json = Cli({"-R", "--include", "*.JPG", "--json", "--dry-run", dir.path(), ".JPG", ".jpg"});
  EXPECT_EQ(0, json.status) << json.err;
  const std::string separator = kWindows ? "\\\\" : "/";  // as JSON writes it
  EXPECT_NE(std::string::npos, json.out.find("\"old\":\"101CANON" + separator + "IMG_0002.JPG\",\"new\":\"101CANON" +
                                             separator + "IMG_0002.jpg\""))
      << json.out;

  const CliResult run = Cli({"-R", "--include", "*.JPG", dir.path(), ".JPG", ".jpg"});
  EXPECT_EQ(0, run.status) << run.err;
  EXPECT_EQ(Native("100CANON/IMG_0001.JPG -> 100CANON/IMG_0001.jpg\n101CANON/IMG_0002.JPG -> 101CANON/IMG_0002.jpg\n") +
                ResultText(2, 0),
            run.out);
  EXPECT_EQ(std::vector<std::string>{"IMG_0001.jpg"}, ListNames(dir / "100CANON"));
  EXPECT_TRUE(invariant.Holds(2, 0));
}

// --include, --exclude and --hidden choose among the files of each folder,
// by name alone; without --recursive among the files of DIR.
TEST_F(CliTreeTest, IncludeExcludeAndHiddenChooseTheFiles) {
  MakeTree();
  MakeFile(dir / Native("a/IMG_6.png"), "6");
  MakeFile(dir / "IMG_7.jpg", "7");
  FolderInvariant invariant(dir.path(), {outside.path(), temp.path()});
  // Windows' patterns take A-Z in either case: *.JPG takes IMG_7.jpg too.
  const char* const lowerJpg = kWindows ? "IMG_7.jpg" : nullptr;
  const struct {
    std::vector<std::string> options;
    std::vector<const char*> chosen;  // paths inside DIR, in the run's order: each folder's files, then its folders
  } rows[] = {
      {{"-R", "--include", "*.JPG"}, {"IMG_0.JPG", lowerJpg, "a/IMG_1.JPG", "a/b/IMG_2.JPG", "c/IMG_3.JPG"}},
      {{"-R", "--include", "*.png", "--include", "*_0*"}, {"IMG_0.JPG", "a/IMG_6.png"}},
      {{"-R", "--exclude", "*.JPG"}, {kWindows ? nullptr : "IMG_7.jpg", "a/IMG_6.png"}},
      {{"-R", "--include=IMG_[0-2]*", "--exclude", "*_1*"}, {"IMG_0.JPG", "a/b/IMG_2.JPG"}},
      {{"-R", "--hidden", "--include", "*.JPG"},
       {"IMG_0.JPG", lowerJpg, ".h/IMG_4.JPG", "a/.IMG_5.JPG", "a/IMG_1.JPG", "a/b/IMG_2.JPG", "c/IMG_3.JPG"}},
      {{"-R", "--hidden", "--include", ".*"}, {"a/.IMG_5.JPG"}},
      {{"--include", "*.jpg"}, {kWindows ? "IMG_0.JPG" : nullptr, "IMG_7.jpg"}},
      {{"--hidden", "--max-depth=0", "-R"}, {"IMG_0.JPG", "IMG_7.jpg"}},
  };
  for (const auto& row : rows) {
    std::string shown;
    for (const std::string& option : row.options) shown += " " + option;
    SCOPED_TRACE(shown);
    std::vector<std::string> args = row.options;
    for (const char* operand : {"--dry-run", "--", dir.path().c_str(), "IMG", "pic"}) args.emplace_back(operand);
    const CliResult dry = Cli(args);
    EXPECT_EQ(0, dry.status) << dry.err;
    std::vector<std::string> expected;
    for (const char* file : row.chosen) {
      if (!file) continue;
      const std::string path = Native(file);
      expected.push_back(path + " -> " + path.substr(0, path.find("IMG")) + "pic" + path.substr(path.find("IMG") + 3));
    }
    std::vector<std::string> lines = Lines(dry.out);
    lines.resize(lines.size() >= 2 ? lines.size() - 2 : 0);
    EXPECT_EQ(expected, lines);
  }
  EXPECT_TRUE(invariant.Holds(0, 0));
}

// A folder name holding the byte of a separator inside a double-byte
// character (表 is 95 5C in code page 932): the walk, the listing and the
// separator check take it whole.
TEST_F(CliTreeTest, Cp932FolderNames) {
  const std::string table = "\x95\x5c";
  MakeDirectory(dir / table);
  MakeFile(dir / (table + kPathSeparator + "IMG_1.jpg"), "1");
  FolderInvariant invariant(dir.path(), {temp.path()}, {journal});
  const CliResult run = Cli({"-R", "--name-encoding", "cp932", dir.path(), "IMG", u8"表"});
  EXPECT_EQ(0, run.status) << run.err;
  EXPECT_EQ(std::string(u8"表") + kPathSeparator + "IMG_1.jpg -> " + u8"表" + kPathSeparator + u8"表_1.jpg\n" +
                ResultText(1, 0),
            run.out);
  EXPECT_TRUE(Exists(dir / (table + kPathSeparator + "\x95\x5c_1.jpg")));
  EXPECT_TRUE(invariant.Holds(1, 0));
}

// A folder that the walk meets twice (here a bind mount: no link check can
// see it, and one of an ancestor would be a loop) is passed once: its file
// is renamed once, not again under its new name.
TEST_F(CliTreeTest, FolderMetTwiceIsPassedOnce) {
  MakeDirectory(dir / "a");
  MakeDirectory(dir / "b");
  MakeFile(dir / Native("a/IMG_1.jpg"), "1");
  if (!made.BindMount(dir / "a", dir / "b")) GTEST_SKIP() << "no bind mount here (needs root)";
  FolderInvariant invariant(dir / "a", {temp.path()}, {journal});
  const CliResult run = Cli({"-R", dir.path(), "_1", "_11"});
  EXPECT_EQ(0, run.status) << run.err;
  EXPECT_EQ(Native("a/IMG_1.jpg -> a/IMG_11.jpg\n") + ResultText(1, 0), run.out);
  EXPECT_EQ((Said{"nomvane-cli: b: the same folder as a, met before; passed over\n",
                  u8"nomvane-cli: b: 先に出てきた a と同じフォルダーです。飛ばします\n"}()),
            run.err);
  EXPECT_TRUE(Exists(dir / Native("a/IMG_11.jpg")));
  EXPECT_TRUE(invariant.Holds(1, 0));
}

// Another user swaps folders of the tree for links to folders of ours
// while the run is held in its middle (its listing of the first folder
// fills the pipe): the folder being worked below (a) and one still to come
// (c), each exchanged in one step (renameat2's RENAME_EXCHANGE) with a link
// to a folder of ours that holds the same names. Nothing of ours is
// renamed: c is a link now and is left alone; natively a/b is reached
// through the folder the run holds, wherever it is now, and renamed;
// under Wine, whose paths go through the link, a/b is found not to be the
// folder the walk found and is left alone. Needs root (the other user is
// uid 65534 through setpriv).
TEST_F(CliTreeTest, FoldersSwappedForLinksMidRunRenameNothingOutsideTheTree) {
  if (!Linux("test $(id -u) -eq 0 && test -x /usr/bin/setpriv && test -x /usr/bin/python3")) {
    GTEST_SKIP() << "another user's process needs root and setpriv";
  }
  const int files = kWindows ? 800 : 4000;  // more listing than a pipe holds
  for (const char* folder : {"a", "a/b", "c"}) MakeDirectory(dir / Native(folder));
  char name[32];
  for (int i = 0; i < files; ++i) {
    std::snprintf(name, sizeof name, "IMG_%04d.jpg", i);
    MakeFile(dir / Native(std::string("a/") + name), name);
  }
  for (const char* file : {"a/b/IMG_b1.jpg", "a/b/IMG_b2.jpg", "c/IMG_c1.jpg"}) MakeFile(dir / Native(file), file);
  // Ours, behind the links: the same names where the run would look.
  for (const char* folder : {"a", "a/b", "c"}) MakeDirectory(outside / Native(folder));
  for (const char* file : {"a/b/IMG_b1.jpg", "a/b/IMG_b2.jpg", "c/IMG_c1.jpg"}) {
    MakeFile(outside / Native(file), "ours");
  }
  ASSERT_TRUE(made.Link(outside / "a", dir / "link-a"));
  ASSERT_TRUE(made.Link(outside / "c", dir / "link-c"));
  const std::string d = LinuxOf(dir.path());
  ASSERT_TRUE(Linux("chown -R 65534:65534 '" + d + "' && chmod 0755 '" + d + "'"));
  const std::string exchange =
      "/usr/bin/python3 -c 'import ctypes,sys; l=ctypes.CDLL(None); sys.exit(l.renameat2(-100, sys.argv[1].encode(), -100, "
      "sys.argv[2].encode(), 2) != 0)' ";
  const auto swap = [&](const char* folder, bool asOther) {
    return Linux(std::string(asOther ? "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups " : "") +
                 exchange + "'" + d + "/" + folder + "' '" + d + "/link-" + folder + "'");
  };
  if (!Linux("/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups test -w '" + d + "'")) {
    GTEST_SKIP() << "the other user cannot reach the test's folder";
  }
  const FolderInvariant ours(outside.path());
  std::snprintf(name, sizeof name, "pic_%04d.jpg", files - 1);
  const std::string lastRenamed = dir / Native(std::string("a/") + name);
  bool swapped = false;
  const CliResult run = RunCliHeld({"-R", dir.path(), "IMG", "pic"}, {}, [&] {
    // The run's renames in a are made; its listing of them holds it.
    if (!WaitUntil([&] { return Exists(lastRenamed); })) return;
    swapped = swap("a", true) && swap("c", true);
  });
  ASSERT_TRUE(run.finished) << run.err;
  ASSERT_TRUE(swapped) << "the other user's exchange";
  EXPECT_TRUE(swap("a", false) && swap("c", false)) << "the folders back under their own names";
  EXPECT_TRUE(ours.Holds(0, 0)) << "nothing of ours renamed";
  EXPECT_EQ(1, run.status) << run.err;
  EXPECT_EQ((std::vector<std::string>{"IMG_c1.jpg"}), ListNames(dir / "c")) << "c, a link when reached, left alone";
  const std::vector<std::string> below = ListNames(dir / Native("a/b"));
  if (kWindows) {
    EXPECT_EQ((std::vector<std::string>{"IMG_b1.jpg", "IMG_b2.jpg"}), below);
  } else {
    EXPECT_EQ((std::vector<std::string>{"pic_b1.jpg", "pic_b2.jpg"}), below)
        << "a/b reached through the folder the run held";
  }
  EXPECT_NE(std::string::npos, run.err.find(Native("c") + ": ")) << run.err;
}

#ifdef _WIN32
// On Windows each folder of the run is held without delete sharing while
// the run works in it or below it: nobody can rename it or DIR meanwhile
// (here this test's own process, as any other program), so the paths the
// run builds keep naming the folders it found.
TEST_F(CliTreeTest, FoldersTheRunHoldsCannotBeRenamedMeanwhile) {
  constexpr int kFiles = 800;  // more listing than a pipe holds
  MakeDirectory(dir / "a");
  MakeDirectory(dir / Native("a/b"));
  char name[32];
  for (int i = 0; i < kFiles; ++i) {
    std::snprintf(name, sizeof name, "IMG_%04d.jpg", i);
    MakeFile(dir / Native(std::string("a/") + name), name);
  }
  MakeFile(dir / Native("a/b/IMG_b.jpg"), "b");
  std::snprintf(name, sizeof name, "pic_%04d.jpg", kFiles - 1);
  const std::string lastRenamed = dir / Native(std::string("a/") + name);
  const std::string moved = dir.path() + "-moved";
  DWORD folderError = 0, dirError = 0;
  bool held = false;
  const CliResult run = RunCliHeld({"-R", dir.path(), "IMG", "pic"}, {}, [&] {
    // The renames in a are made; the listing of them holds the run there.
    if (!WaitUntil([&] { return Exists(lastRenamed); })) return;
    held = true;
    folderError = MoveFileA((dir / "a").c_str(), (dir / "a2").c_str()) ? 0 : GetLastError();
    dirError = MoveFileA(dir.path().c_str(), moved.c_str()) ? 0 : GetLastError();
  });
  ASSERT_TRUE(held);
  if (dirError == 0) MoveFileA(moved.c_str(), dir.path().c_str());
  EXPECT_EQ(32u, folderError) << "a sharing violation: the folder is held";
  EXPECT_EQ(32u, dirError) << "DIR is held too";
  EXPECT_EQ(0, run.status) << run.err;
  EXPECT_TRUE(Exists(dir / Native("a/b/pic_b.jpg")));
}
#endif

#ifndef _WIN32
// Under Wine the program runs with root's power over permissions, as Wine
// does here; natively the permissions are made to bind it.
TEST_F(CliTreeTest, UnreadableFolderIsToldAndTheWalkGoesOn) {
  MakeTree();
  FolderInvariant invariant(dir.path(), {outside.path(), temp.path()}, {journal});
  const std::string shut = dir / Native("a/b");
  ASSERT_TRUE(Linux("chmod 000 '" + shut + "'"));
  const CliResult run = RunCliBoundByPermissions({"-R", dir.path(), "IMG", "pic"});
  Linux("chmod 755 '" + shut + "'");
  EXPECT_TRUE(run.finished);
  EXPECT_EQ(1, run.status) << "a folder left alone is a file not renamed";
  EXPECT_EQ("IMG_0.JPG -> pic_0.JPG\na/IMG_1.JPG -> a/pic_1.JPG\nc/IMG_3.JPG -> c/pic_3.JPG\n" + ResultText(3, 0),
            run.out);
  EXPECT_EQ("nomvane-cli: a/b: this folder cannot be read (permission denied); its files are left alone\n",
            run.err);
  EXPECT_TRUE(invariant.Holds(3, 0));
}
#endif

}  // namespace
