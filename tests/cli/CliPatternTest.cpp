// nomvane-cli --regex and --ignore-case as a user meets them: the program
// run as its own process on real folders, natively and under Wine; each
// pass's dry run first, which must list exactly what the pass then does,
// and the folder checked afterwards.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "CliFixture.h"
#include "FolderInvariant.h"
#include "Journal.h"
#include "System.h"
#include "TestDir.h"

namespace {





using CliPatternTest = CliFixture;

TEST_F(CliPatternTest, PassesWithPatternsAndWithoutLetterCase) {
  // ア is 83 41 in code page 932.
  const std::string a = "\x83\x41";
  const PassRow rows[] = {
      {"the README's pattern with a group", {"--regex"}, {"^IMG_(\\d+)", "trip_$1"},
       {"IMG_0001.JPG", "IMG_0002.JPG", "old_IMG_3.JPG", "IMG_x.JPG"},
       {"IMG_x.JPG", "old_IMG_3.JPG", "trip_0001.JPG", "trip_0002.JPG"},
       {"IMG_0001.JPG -> trip_0001.JPG", "IMG_0002.JPG -> trip_0002.JPG"}, 2, 0},
      {"named groups swapped", {"-e"}, {"(?<y>\\d{4})-(?<m>\\d\\d)", "${m}-${y}"}, {"2024-05 notes.txt"},
       {"05-2024 notes.txt"}, {"2024-05 notes.txt -> 05-2024 notes.txt"}, 1, 0},
      {"--all: every match, replaced text not searched again", {"-e", "--all"}, {"o", "oo"}, {"foo.txt"},
       {"foooo.txt"}, {"foo.txt -> foooo.txt"}, 1, 0},
      {"--first: the leftmost match", {"-e"}, {"\\d", "#"}, {"a1b2.txt"}, {"a#b2.txt"}, {"a1b2.txt -> a#b2.txt"}, 1, 0},
      {"--remove with a pattern", {"--remove", "--regex"}, {"\\s*\\(copy\\)"}, {"song (copy).mp3", "song.ogg"},
       {"song.mp3", "song.ogg"}, {"song (copy).mp3 -> song.mp3"}, 1, 0},
      {"a pattern without letter case", {"-e", "-i"}, {"^img_", "p_"}, {"IMG_1.jpg", "img_2.jpg", "Img3.jpg"},
       {"Img3.jpg", "p_1.jpg", "p_2.jpg"}, {"IMG_1.jpg -> p_1.jpg", "img_2.jpg -> p_2.jpg"}, 2, 0},
      {"a text without letter case: its dots are dots", {"-i"}, {"A.B", "c"}, {"a.b.txt", "axb.txt"},
       {"axb.txt", "c.txt"}, {"a.b.txt -> c.txt"}, 1, 0},
      {"a taken name still fails", {"-e"}, {"^b", "a"}, {"a1.txt", "b1.txt"}, {"a1.txt", "b1.txt"},
       {"b1.txt -> a1.txt: " + kTaken()}, 0, 1},
      {"code page 932: never the second byte", {"--name-encoding", "cp932", "-e", "--all"}, {"A", "B"},
       {a + "A.txt", a + ".txt"}, {a + ".txt", a + "B.txt"}, {u8"アA.txt -> アB.txt"}, 1, 0},
      {"code page 932: . is a whole character", {"--name-encoding", "cp932", "-e"}, {"^.", "_"}, {a + "A.txt"},
       {"_A.txt"}, {u8"アA.txt -> _A.txt"}, 1, 0},
  };
  for (const PassRow& row : rows) CheckPass(row);
}

TEST_F(CliPatternTest, FaultyPatternsAreRefusedBeforeThePass) {
  TestDir dir;
  MakeFiles(dir, {"IMG_1.jpg"});
  const std::string& d = dir.path();
  const Said notCompiled = {"the search pattern is not valid: end pattern with unmatched parenthesis",
                            u8"置換対象のパターンが正しくありません: end pattern with unmatched parenthesis"};
  const RefusalRow rows[] = {
      {"a pattern that does not compile", {"-e", d, "IMG_(", "x"}, notCompiled, false},
      {"a group the pattern has not", {"--regex", d, "IMG_(\\d)", "$2"},
       {"the replacement names group 2, but the pattern has only 1",
        u8"置換文字列がグループ 2 を使っていますが、パターンのグループは 1 個だけです"},
       false},
      {"a name the pattern has not", {"--regex", d, "(?<n>\\d)", "${m}"},
       {"the replacement names the group 'm', which the pattern does not have",
        u8"置換文字列が使っているグループ 'm' はパターンにありません"},
       false},
      {"a '$' that begins nothing", {"--regex", d, "IMG", "$x"},
       {"a '$' in the replacement begins $1 to $9, ${name} or $$ (a dollar sign)",
        u8"置換文字列の '$' は $1 から $9、${name}、$$ (ドル記号そのもの) のどれかとして書きます"},
       false},
      {"the same in a dry run", {"-n", "-e", "-i", d, "(", "x"}, notCompiled, false},
      {"a removal's pattern", {"--remove", "-e", d, "[a"},
       {"the search pattern is not valid: premature end of char-class",
        u8"置換対象のパターンが正しくありません: premature end of char-class"},
       false},
      {"with --undo", {"--undo", "-e", d},
       {"--regex and --ignore-case go with a pass, not with --undo or --history",
        u8"--regex と --ignore-case は置換にだけ付けられます (--undo、--history には付けられません)"},
       true},
      {"the window's checks come first", {"-e", d},
       {"no search text given: SEARCH is the text that each name loses", u8"入力エラー: 置換対象文字列が入力されていません。"},
       true},
  };
  for (const RefusalRow& row : rows) CheckRefusal(row, d);
}

TEST_F(CliPatternTest, EveryFolderOfARecursiveRunUsesThePattern) {
  TestDir dir;
  MakeDirectory(dir / "sub");
  MakeFiles(dir, {"IMG_1.JPG", "x.txt"});
  MakeFile(dir / "sub" + kPathSeparator + "img_2.jpg", "img_2.jpg");
  FolderInvariant check(dir.path(), {temp.path()}, {journal});
  const CliResult pass = RunCli({"-R", "-e", "-i", dir.path(), "^IMG_(\\d)", "p$1"});
  ASSERT_TRUE(pass.finished);
  EXPECT_EQ(0, pass.status) << pass.out << pass.err;
  EXPECT_EQ(Sorted({"p1.JPG", "sub", "x.txt"}), ListNames(dir.path()));
  EXPECT_EQ(std::vector<std::string>{"p2.jpg"}, ListNames(dir / "sub"));
  EXPECT_TRUE(check.Holds(2, 0));
}

// A new name that differs from the old one only in letter case renames the
// file on both systems; on Windows, where the file system takes both for
// one name, only when the entry under it is the very file renamed.
TEST_F(CliPatternTest, CaseOnlyRenames) {
  TestDir dir;
  MakeFiles(dir, {"a.JPG", "b.Jpg", "c.jpg", "d.txt"});
  FolderInvariant check(dir.path(), {temp.path()}, {journal});
  const CliResult dry = RunCli({"--dry-run", "--all", "-i", dir.path(), ".jpg", ".jpg"});
  const CliResult pass = RunCli({"--all", "-i", dir.path(), ".jpg", ".jpg"});
  ASSERT_TRUE(pass.finished);
  EXPECT_EQ(0, pass.status) << pass.err;
  EXPECT_EQ((std::vector<std::string>{"a.JPG -> a.jpg", "b.Jpg -> b.jpg"}), SortedListing(pass.out));
  EXPECT_EQ(dry.out, pass.out);
  EXPECT_EQ(Sorted({"a.jpg", "b.jpg", "c.jpg", "d.txt"}), ListNames(dir.path()));
  EXPECT_TRUE(check.Holds(2, 0));

  const CliResult undo = RunCli({"--undo", dir.path()});
  EXPECT_EQ(0, undo.status) << undo.out << undo.err;
  EXPECT_EQ(Sorted({"a.JPG", "b.Jpg", "c.jpg", "d.txt"}), ListNames(dir.path()));

  // n.txt -> M.txt: on Windows that name is m.txt's, another file's.
  TestDir two;
  MakeFiles(two, {"m.txt", "n.txt"});
  FolderInvariant checkTwo(two.path(), {temp.path()}, {journal});
  const CliResult other = RunCli({"-e", two.path(), "^n", "M"});
  EXPECT_EQ(kWindows ? "n.txt -> M.txt: " + kTaken() + "\n" + ResultText(0, 1)
                     : "n.txt -> M.txt\n" + ResultText(1, 0),
            other.out);
  EXPECT_TRUE(checkTwo.Holds(kWindows ? 0 : 1, kWindows ? 1 : 0));
}

// The two steps of a case-only rename on Windows, killed at each point:
// after the first step's record, between the steps (the file under the
// stand-in name), after the second step's record and after both. Nothing is lost, and one
// --undo brings the old name back from wherever the kill left the file.
TEST_F(CliPatternTest, CaseOnlyRenameKilledAtEachStepIsUndone) {
  if (!kWindows) GTEST_SKIP() << "names differ by letter case here: a case-only rename is one rename";
  for (const char* kill : {"renaming:1", "renamed:1", "renaming:2", "renamed:2"}) {
    SCOPED_TRACE(kill);
    TestDir dir;
    MakeFiles(dir, {"a.JPG"});
    const CliResult killed = RunSeamedCli({"-i", dir.path(), ".jpg", ".jpg"}, kill);
    ASSERT_TRUE(killed.finished);
    EXPECT_NE(0, killed.status);
    const std::vector<std::string> left = ListNames(dir.path());
    ASSERT_EQ(1u, left.size()) << "the file is in the folder once";
    EXPECT_EQ("a.JPG", ReadWholeFile(dir / left[0]));

    const CliResult undo = RunCli({"--undo", dir.path()});
    ASSERT_TRUE(undo.finished);
    EXPECT_EQ(std::vector<std::string>{"a.JPG"}, ListNames(dir.path())) << left[0] << "\n" << undo.out << undo.err;
    EXPECT_EQ("a.JPG", ReadWholeFile(dir / "a.JPG"));
  }
}

}  // namespace
