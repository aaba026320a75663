// Undo from the command line, as a user meets it: nomvane-cli run as its own
// process on real folders, natively and under Wine. A pass and its undo
// leave every name with its content; an undo after the folder changed
// undoes the rest and names each exception; a pass killed in its middle is
// undone completely; an undo is undone in turn.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "CliFixture.h"
#include "File.h"
#include "FolderInvariant.h"
#include "history/Store.h"
#include "Journal.h"
#include "LinuxState.h"
#include "System.h"
#include "TestDir.h"

namespace {

// What tells a pass's row of --history from an undo's.
const Said kPassRow = {"  pass  ", u8"  置換  "};

using Folder = std::map<std::string, std::string>;  // name -> content

Folder Contents(const TestDir& dir) {
  Folder folder;
  for (const std::string& name : ListNames(dir.path())) folder[name] = ReadWholeFile(dir / name);
  return folder;
}

class CliUndoTest : public CliFixture {
 protected:
  void SetUp() override {
    for (const char* name : {"IMG_1.jpg", "IMG_2.jpg", "IMG_IMG_3.jpg", "notes.txt"}) MakeFile(dir / name, name);
    before = Contents(dir);
  }
  Folder before;
};

TEST_F(CliUndoTest, PassThenUndoRestoresEveryNameAndContent) {
  ASSERT_EQ(0, Cli({"--all", dir.path(), "IMG", "photo"}).status);
  const Folder renamed = Contents(dir);
  ASSERT_NE(before, renamed);

  const CliResult dry = Cli({"--undo", "--dry-run", dir.path()});
  EXPECT_EQ(0, dry.status) << dry.err;
  EXPECT_EQ(renamed, Contents(dir)) << "a dry run renames nothing";
  const CliResult undo = Cli({"--undo", dir.path()});
  EXPECT_EQ(0, undo.status) << undo.err;
  EXPECT_EQ(dry.out, undo.out) << "the dry run lists what the undo does";
  EXPECT_EQ(before, Contents(dir));
  const std::vector<std::string> lines = Lines(undo.out);
  ASSERT_EQ(4u, lines.size());
  EXPECT_EQ((Said{"undone 3, not undone 0", u8"元に戻した数 3、戻せなかった数 0"}()), lines.back());
  EXPECT_NE(std::string::npos, undo.out.find("photo_photo_3.jpg -> IMG_IMG_3.jpg\n"));

  const CliResult history = Cli({"--history"});
  EXPECT_EQ(0, history.status);
  // The folder by its own name: a listing shows a backslash as "\\".
  const std::string folderName = dir.path().substr(dir.path().find_last_of("/\\") + 1);
  bool passListed = false;
  for (const std::string& line : Lines(history.out)) {
    if (line.find(folderName) == std::string::npos || line.find(kPassRow()) == std::string::npos) continue;
    passListed = true;
    EXPECT_NE(std::string::npos,
              line.find(Said{"renamed 3  failed 0  complete  undone", u8"変更 3  失敗 0  記録は完全  元に戻し済み"}()))
        << line;
    CString real;
    ASSERT_TRUE(RealDirectoryPath(dir.path(), real));
    EXPECT_NE(std::string::npos, line.find("  " + real.str() + "  ")) << "the path as it is: " << line;
    EXPECT_NE(std::string::npos, line.find("'IMG' -> 'photo'")) << line;
  }
  EXPECT_TRUE(passListed) << history.out;
}

TEST_F(CliUndoTest, UndoAfterTheFolderChangedUndoesTheRestAndNamesEachException) {
  ASSERT_EQ(0, Cli({dir.path(), "IMG_", "p_"}).status);
  std::remove((dir / "p_1.jpg").c_str());                        // the file is gone
  MakeFile(dir / "IMG_2.jpg", "a new file under the old name");  // the old name is taken
  std::remove((dir / "p_IMG_3.jpg").c_str());
  MakeFile(dir / "p_IMG_3.jpg", "another file of the same name");

  const CliResult undo = Cli({"--undo", dir.path()});
  EXPECT_EQ(1, undo.status) << undo.err;
  std::vector<std::string> lines = Lines(undo.out);
  std::sort(lines.begin(), lines.end());
  std::vector<std::string> expected = {
      "p_1.jpg -> IMG_1.jpg: " + Said{"not undone: the file is gone", u8"元に戻せません: ファイルがありません"}(),
      "p_2.jpg -> IMG_2.jpg: " +
          Said{"not undone: the old name is taken now", u8"元に戻せません: 元の名前が使われています"}(),
      "p_IMG_3.jpg -> IMG_IMG_3.jpg: " +
          Said{"not undone: the file under the new name is another one, or it changed",
               u8"元に戻せません: 新しい名前のファイルが別のファイルか、変更されています"}(),
      Said{"undone 0, not undone 3", u8"元に戻した数 0、戻せなかった数 3"}(),
  };
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, lines);
  const Folder after = {{"IMG_2.jpg", "a new file under the old name"},
                        {"notes.txt", "notes.txt"},
                        {"p_2.jpg", "IMG_2.jpg"},
                        {"p_IMG_3.jpg", "another file of the same name"}};
  EXPECT_EQ(after, Contents(dir)) << "nothing replaced, nothing lost";
}

TEST_F(CliUndoTest, PassKilledInItsMiddleIsUndoneCompletely) {
  // Killed after the second rename's record and before the rename, or just
  // after the second rename and before the next record.
  for (const char* kill : {"renaming:2", "renamed:2"}) {
    SCOPED_TRACE(kill);
    const CliResult killed = RunSeamedCli({"--all", dir.path(), "IMG", "photo"}, kill);
    EXPECT_NE(0, killed.status);
    EXPECT_NE(before, Contents(dir)) << "the pass renamed something before it was killed";
    const CliResult undo = Cli({"--undo", dir.path()});
    EXPECT_EQ(0, undo.status) << undo.out << undo.err;
    EXPECT_EQ(before, Contents(dir));
  }
}

TEST_F(CliUndoTest, StackOfAFolderWithIdsAndRedo) {
  ASSERT_EQ(0, Cli({dir.path(), "IMG", "photo"}).status);  // A
  const Folder afterA = Contents(dir);
  ASSERT_EQ(0, Cli({dir.path(), "_1", "_one"}).status);  // B
  const Folder afterB = Contents(dir);
  // Every entry with its ID first; the folder as it is, its separators
  // shown once.
  const CliResult history = Cli({"--history"});
  CString real;
  ASSERT_TRUE(RealDirectoryPath(dir.path(), real));
  std::vector<std::string> ids;
  for (const std::string& line : Lines(history.out)) {
    if (line.find("  " + real.str() + "  ") == std::string::npos) continue;
    ids.push_back(line.substr(0, line.find(' ')));
  }
  ASSERT_EQ(2u, ids.size()) << history.out;
  const std::string a = ids[0], b = ids[1];

  const struct {
    std::vector<std::string> args;
    int status;
    const Folder* after;
    Said err;  // the start of standard error's first line, or ""
  } rows[] = {
      {{"--undo", a}, 2, &afterB,
       {"nomvane-cli: pass " + a + " cannot be undone: pass " + b + " came later",
        u8"nomvane-cli: 置換 " + a + u8" は元に戻せません: 後の置換 " + b}},
      {{"--undo", dir.path()}, 0, &afterA, {}},
      {{"--undo", dir.path()}, 0, &before, {}},
      {{"--undo", dir.path()}, 2, &before, {"nomvane-cli: no pass to undo over ", u8"nomvane-cli: 履歴に '"}},
      {{"--redo", dir.path()}, 0, &afterA, {}},
      {{"--redo", b}, 0, &afterB, {}},
      {{"--redo", b}, 2, &afterB, {"nomvane-cli: pass " + b + " is not undone", u8"nomvane-cli: 置換 " + b}},
      {{"--undo", "999999"}, 2, &afterB,
       {"nomvane-cli: no entry 999999 in the history", u8"nomvane-cli: 履歴に 999999 番はありません"}},
      {{"--undo", b}, 0, &afterA, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.args[0] + " " + row.args[1]);
    const CliResult result = Cli(row.args);
    EXPECT_EQ(row.status, result.status) << result.out << result.err;
    EXPECT_EQ(*row.after, Contents(dir));
    if (!row.err().empty()) {
      EXPECT_EQ(0u, result.err.find(row.err())) << result.err;
    }
  }
}

TEST_F(CliUndoTest, KilledAtRandomMomentsThenUndoneUntilNothingIsLeft) {
  // Real processes ended at once at a rename of a pass or of an undo,
  // chosen at random (the seed is printed), then --undo until it says there
  // is nothing left.
  const unsigned seed = static_cast<unsigned>(std::random_device()());
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  for (int n = 5; n <= 12; ++n) MakeFile(dir / ("IMG_" + std::to_string(n) + ".jpg"), std::to_string(n));
  const FolderInvariant check(dir.path(), {}, {temp.path(), state.path()});
  const Folder start = Contents(dir);
  auto killAt = [&]() {
    const int point = std::uniform_int_distribution<int>(1, 12)(random);
    return std::string(random() % 2 ? "renaming:" : "renamed:") + std::to_string(point);
  };
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    RunSeamedCli({"--all", dir.path(), "IMG", "photo"}, killAt());
    int undos = 0;
    for (;; ++undos) {
      ASSERT_LT(undos, 20) << "the undo never says it is done";
      const CliResult undo = RunSeamedCli({"--undo", "--quiet", dir.path()}, random() % 2 ? killAt() : "");
      if (undo.status == 2) break;
    }
    EXPECT_EQ(start, Contents(dir));
  }
  EXPECT_TRUE(check.Holds(0, 0));
}

TEST_F(CliUndoTest, FolderIsRecordedAsItsRealPath) {
  // Typed relative to where the pass ran, undone from elsewhere by its
  // full path; the same relative text elsewhere names another folder.
  const std::string parent = dir.path().substr(0, dir.path().find_last_of("/\\"));
  const std::string name = dir.path().substr(parent.size() + 1);
  const std::string where = CurrentDirectory();
  ChangeDirectory(parent);
  const CliResult pass = Cli({name, "IMG", "photo"});
  TestDir elsewhere;
  ChangeDirectory(elsewhere.path());
  MakeDirectory(elsewhere / name);
  const CliResult wrong = Cli({"--undo", name});
  const CliResult undo = Cli({"--undo", dir.path()});
  ChangeDirectory(where);
  EXPECT_EQ(0, pass.status) << pass.err;
  EXPECT_EQ(2, wrong.status) << wrong.out << wrong.err;
  EXPECT_EQ(0, undo.status) << undo.err;
  EXPECT_EQ(before, Contents(dir));
}

TEST_F(CliUndoTest, PassWhoseHistoryCannotBeWrittenRenamesNothingUnlessToldSo) {
  // A file where the history's folder would be.
  MakeFile(state / (kWindows ? "Nomvane" : "nomvane"), "not a folder");
  const CliResult refused = Cli({dir.path(), "IMG", "photo"});
  EXPECT_EQ(3, refused.status);
  EXPECT_EQ(before, Contents(dir));
  EXPECT_NE(std::string::npos, refused.err.find(Said{": not renamed: ", u8": 名前を変えていません: "}())) << refused.err;
  EXPECT_NE(std::string::npos, refused.err.find("--no-history")) << refused.err;

  const CliResult unrecorded = Cli({"--no-history", dir.path(), "IMG", "photo"});
  EXPECT_EQ(0, unrecorded.status) << unrecorded.err;
  EXPECT_NE(before, Contents(dir));
  EXPECT_NE(std::string::npos,
            unrecorded.err.find(Said{"not recorded and cannot be undone", u8"記録されず、元に戻せません"}()))
      << unrecorded.err;
}

TEST_F(CliUndoTest, NamesAreShownInTheEncodingThePassRecorded) {
  if (kWindows) GTEST_SKIP() << "Windows takes names in its system code page only";
  MakeFile(dir / "\x8b\x8c.txt", "cp932");  // 旧.txt in code page 932
  ASSERT_EQ(0, Cli({"--name-encoding", "cp932", dir.path(), u8"旧", u8"新"}).status);
  const CliResult history = Cli({"--history"});
  EXPECT_NE(std::string::npos, history.out.find(u8"'旧' -> '新'")) << history.out;
  const CliResult undo = Cli({"--undo", dir.path()});
  EXPECT_NE(std::string::npos, undo.out.find(u8"新.txt -> 旧.txt")) << undo.out;
}

// --history shows each pass's texts as they were typed, quoted as a shell
// reads them back (blanks, a quote, a pattern's backslashes), an undo's row
// with its pass's texts the way the pass had them, and IDs that follow one
// another.
TEST_F(CliUndoTest, HistoryShowsTheTextsAsTypedAndTheUndoAsItsPass) {
  MakeFile(dir / "a b.txt", "a b");
  MakeFile(dir / "it's.txt", "it's");
  ASSERT_EQ(0, Cli({dir.path(), " ", "  "}).status);
  ASSERT_EQ(0, Cli({"--regex", dir.path(), "^IMG_(\\d+)\\.jpg$", "trip_$1.jpg"}).status);
  ASSERT_EQ(0, Cli({dir.path(), "it's", "its"}).status);
  ASSERT_EQ(0, Cli({"--undo", dir.path()}).status);
  CString real;
  ASSERT_TRUE(RealDirectoryPath(dir.path(), real));
  std::vector<std::string> ids, texts;
  for (const std::string& line : Lines(Cli({"--history"}).out)) {
    const size_t at = line.find("  " + real.str() + "  ");
    if (at == std::string::npos) continue;
    ids.push_back(line.substr(0, line.find(' ')));
    texts.push_back(line.substr(at + real.GetLength() + 4));
  }
  const std::vector<std::string> wanted = {"' ' -> '  '", "'^IMG_(\\d+)\\.jpg$' -> 'trip_$1.jpg'",
                                           "'it'\\''s' -> 'its'", "'it'\\''s' -> 'its'"};
  EXPECT_EQ(wanted, texts);
  ASSERT_EQ(4u, ids.size());
  // Under Wine the tests share one history.
  if (!kWindows) {
    EXPECT_EQ((std::vector<std::string>{"1", "2", "3", "4"}), ids);
  }
}

// Recursive runs are numbered one after another like any pass (not by the
// files they take in the history), and --undo takes each ID shown.
TEST_F(CliUndoTest, RecursiveRunsTakeIdsOneAfterAnother) {
  if (kWindows) GTEST_SKIP() << "under Wine the tests share one history, whose IDs other tests take too";
  for (const char* name : {"one", "two"}) {
    MakeDirectory(dir / name);
    MakeFile(dir / name + kPathSeparator + "IMG_9.jpg", name);
  }
  ASSERT_EQ(0, Cli({"-R", dir.path(), "IMG", "pic"}).status);
  ASSERT_EQ(0, Cli({"-R", dir.path(), "pic", "photo"}).status);
  std::vector<std::string> ids;
  for (const std::string& line : Lines(Cli({"--history"}).out)) ids.push_back(line.substr(0, line.find(' ')));
  EXPECT_EQ((std::vector<std::string>{"1", "2"}), ids);
  const CliResult undo = Cli({"--undo", "2"});
  EXPECT_EQ(0, undo.status) << undo.err;
  EXPECT_TRUE(Exists(dir / "one" + kPathSeparator + "pic_9.jpg"));
  EXPECT_EQ(0, Cli({"--undo", "1"}).status);
  EXPECT_TRUE(Exists(dir / "two" + kPathSeparator + "IMG_9.jpg"));
}

TEST_F(CliUndoTest, RecursiveRunIsOneEntryUndoneWhole) {
  const std::string sub = dir / "sub";
  const std::string deeper = sub + kPathSeparator + "deeper";
  MakeDirectory(sub);
  MakeDirectory(deeper);
  MakeFile(sub + kPathSeparator + "IMG_4.jpg", "sub 4");
  MakeFile(deeper + kPathSeparator + "IMG_5.jpg", "deeper 5");
  const FolderInvariant check(dir.path(), {}, {temp.path(), state.path()});
  ASSERT_EQ(0, Cli({"--recursive", dir.path(), "IMG", "photo"}).status);
  EXPECT_TRUE(Exists(deeper + kPathSeparator + "photo_5.jpg"));
  const CliResult history = Cli({"--history"});
  std::vector<std::string> entries;
  for (const std::string& line : Lines(history.out)) {
    if (line.find(kPassRow()) != std::string::npos) entries.push_back(line);
  }
  ASSERT_EQ(1u, entries.size()) << history.out;
  EXPECT_NE(std::string::npos,
            entries[0].find(Said{"renamed 5  failed 0  complete  3 folders", u8"変更 5  失敗 0  記録は完全  3 フォルダー"}()))
      << entries[0];
  // Named by one of its folders, the whole run is undone.
  const CliResult undo = Cli({"--undo", sub});
  EXPECT_EQ(0, undo.status) << undo.out << undo.err;
  EXPECT_EQ(2, Cli({"--undo", dir.path()}).status);
  EXPECT_TRUE(check.Holds(0, 0));
}

// The file a pass renamed is known by its number and its birth time: a file
// touched or written to since is taken back; one removed and made anew
// under the same name (ext4 and tmpfs give it the removed file's number at
// once) is not. Where the file system records no birth time (Wine 8 gives
// the last write for the creation time) the size and last write stand in
// for it, and a file written to since is taken for another there. Nothing
// undone, --history calls the pass neither undone nor partly undone.
TEST_F(CliUndoTest, FileTouchedOrWrittenSinceIsTakenBackAndAReplacedOneIsNot) {
  const struct Row {
    const char* what;
    void (*change)(const std::string& path);
  } rows[] = {
      {"touched", [](const std::string& path) { ShiftModifiedTime(path, 100); }},
      {"written to", [](const std::string& path) {
         std::FILE* file = std::fopen(path.c_str(), "ab");
         ASSERT_NE(nullptr, file);
         std::fputs(" and a line more", file);
         std::fclose(file);
       }},
      {"removed and made anew", [](const std::string& path) {
         std::remove(path.c_str());
         MakeFile(path, "another file");
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TestDir folder;
    MakeFile(folder / "IMG_1.jpg", "one");
    ASSERT_EQ(0, Cli({folder.path(), "IMG", "PIC"}).status);
    const std::string renamed = folder / "PIC_1.jpg";
    CFileState before, after;
    ASSERT_TRUE(CFile::GetState(renamed.c_str(), before));
    row.change(renamed);
    ASSERT_TRUE(CFile::GetState(renamed.c_str(), after));
    const bool replaced = std::string(row.what) == "removed and made anew";
    if (replaced && after.index != before.index) std::printf("note: this file system gave the new file a new number\n");
    // The same file where its birth time says so, or where none is kept
    // its size and last write.
    const bool same = !replaced && (before.born != 0 ? after.born == before.born : after == before);
    const CliResult undo = Cli({"--undo", folder.path()});
    const Said notUndone = {"not undone: the file under the new name is another one, or it changed",
                            u8"元に戻せません: 新しい名前のファイルが別のファイルか、変更されています"};
    if (same) {
      EXPECT_EQ(0, undo.status) << undo.out << undo.err;
      EXPECT_EQ(std::string::npos, undo.out.find(notUndone())) << undo.out;
      EXPECT_TRUE(Exists(folder / "IMG_1.jpg"));
    } else {
      EXPECT_EQ(1, undo.status) << undo.out << undo.err;
      EXPECT_NE(std::string::npos, undo.out.find("PIC_1.jpg -> IMG_1.jpg: " + notUndone())) << undo.out;
      EXPECT_TRUE(Exists(renamed)) << "another file keeps its name";
    }
    if (!kWindows) {
      EXPECT_NE(0u, before.born) << "ext4 and tmpfs record birth times";
    }
    CString real;
    ASSERT_TRUE(RealDirectoryPath(folder.path(), real));
    for (const std::string& line : Lines(Cli({"--history"}).out)) {
      if (line.find("  pass  ") == std::string::npos || line.find("  " + real.str() + "  ") == std::string::npos) continue;
      const Said partly = {"partly undone", u8"一部を元に戻し済み"};
      const Said undone = {"  undone  ", u8"  元に戻し済み  "};
      EXPECT_EQ(std::string::npos, line.find(partly())) << line;
      EXPECT_EQ(same, line.find(undone()) != std::string::npos) << line;
    }
  }
}

// Folders whose names end in a character whose second byte is the byte of a
// backslash (code page 932: 表 95 5C, ソ 83 5C): recorded whole, listed by
// --history, undone by the folder and by the ID, and in a run over the
// folders below one. Natively the same names as bytes, named cp932.
TEST_F(CliUndoTest, FoldersEndingInTheSecondByteOfABackslashAreUndone) {
  struct Row {
    const char* name;
    std::string bytes;  // on disk in code page 932
    std::string utf8;
  } rows[] = {{"表", "\x95\x5c", u8"表"}, {"ソ", "\x83\x5c", u8"ソ"}};
  CString real;
  ASSERT_TRUE(RealDirectoryPath(dir.path(), real));
  for (const Row& row : rows) {
    for (const bool byId : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (byId ? " by its ID" : " by the folder"));
      const std::string folder = dir / (row.bytes + (byId ? "i" : "d") + row.bytes);
      const std::string typed = dir / ((kWindows ? row.utf8 : row.bytes) + (byId ? "i" : "d") + (kWindows ? row.utf8 : row.bytes));
      MakeDirectory(folder);
      MakeFile(folder + kPathSeparator + "IMG_1.jpg", "1");
      ASSERT_EQ(0, Cli({"--name-encoding", "cp932", typed, "IMG", "PIC"}).status);
      const std::string shown = real.str() + kPathSeparator + row.utf8 + (byId ? "i" : "d") + row.utf8;
      std::string id;
      for (const std::string& line : Lines(Cli({"--history"}).out)) {
        if (line.find("  " + shown + "  ") != std::string::npos) id = line.substr(0, line.find(' '));
      }
      ASSERT_FALSE(id.empty()) << "the folder is listed whole: " << shown;
      const CliResult undo = Cli({"--undo", byId ? id : typed});
      EXPECT_EQ(0, undo.status) << undo.out << undo.err;
      const Said undone = {"undone 1, not undone 0", u8"元に戻した数 1、戻せなかった数 0"};
      EXPECT_EQ("PIC_1.jpg -> IMG_1.jpg\n" + undone() + "\n", undo.out);
      EXPECT_TRUE(Exists(folder + kPathSeparator + "IMG_1.jpg"));
      const CliResult redo = Cli({"--redo", byId ? id : typed});
      EXPECT_EQ(0, redo.status) << redo.out << redo.err;
      EXPECT_TRUE(Exists(folder + kPathSeparator + "PIC_1.jpg"));
    }
  }

  // A run: its folders' files under lines that name each folder whole.
  const std::string run = dir / "run";
  const std::string grades = "\x90\xac\x90\xd1\x95\x5c", soft = "\x83\x5c\x83\x74\x83\x67";  // 成績表, ソフト
  MakeDirectory(run);
  MakeDirectory(run + kPathSeparator + grades);
  MakeDirectory(run + kPathSeparator + soft);
  MakeFile(run + kPathSeparator + "IMG_1.jpg", "run 1");
  MakeFile(run + kPathSeparator + grades + kPathSeparator + "IMG_2.jpg", "grades 2");
  MakeFile(run + kPathSeparator + soft + kPathSeparator + soft + "IMG_3.jpg", "soft 3");
  const FolderInvariant check(run, {}, {temp.path(), state.path()});
  ASSERT_EQ(0, Cli({"-R", "--name-encoding", "cp932", run, "IMG", "PIC"}).status);
  const CliResult undo = Cli({"--undo", run + kPathSeparator + (kWindows ? u8"成績表" : grades)});
  EXPECT_EQ(0, undo.status) << undo.out << undo.err;
  const std::string realRun = real.str() + kPathSeparator + "run";
  for (const std::string& expected :
       {realRun + kPathSeparator + u8"成績表:\nPIC_2.jpg -> IMG_2.jpg\n",
        realRun + kPathSeparator + u8"ソフト:\n" + u8"ソフトPIC_3.jpg -> ソフトIMG_3.jpg\n", realRun + ":\nPIC_1.jpg -> IMG_1.jpg\n"}) {
    EXPECT_NE(std::string::npos, undo.out.find(expected)) << expected << " in\n" << undo.out;
  }
  EXPECT_TRUE(check.Holds(0, 0));
}

// Where the system code page is 1252 (Wine under C.UTF-8) the command line
// still reaches Japanese names (Windows names are characters, and it takes
// them in UTF-8), and a history that a pass wrote in code page 932 (the
// window's, or --name-encoding cp932) is read as code page 932: nothing is
// damaged, and its undo there brings the names back; a pass made there is
// undone under 932 again.
TEST_F(CliUndoTest, HistoryOfCodePage932ReadUnderCodePage1252) {
#ifndef _WIN32
  GTEST_SKIP() << "POSIX names are bytes under any locale";
#else
  const std::string so = "\x83\x5c";  // ソ
  const std::string folder = dir / so;
  MakeDirectory(folder);
  MakeFile(folder + kPathSeparator + so + "IMG.jpg", "so");
  ASSERT_EQ(0, Cli({"--name-encoding", "cp932", dir / u8"ソ", "IMG", "PIC"}).status);
  std::string id;
  for (const std::string& line : Lines(Cli({"--history"}).out)) {
    if (line.find(dir.path() + kPathSeparator + u8"ソ  ") != std::string::npos) id = line.substr(0, line.find(' '));
  }
  ASSERT_FALSE(id.empty());

  const CliResult history = RunCliUnderCodePage1252({"--history"});
  ASSERT_TRUE(history.finished);
  EXPECT_EQ(0, history.status) << history.err;
  EXPECT_EQ(std::string::npos, history.err.find("damaged history file")) << history.err;
  const CliResult undo = RunCliUnderCodePage1252({"--undo", id});
  EXPECT_EQ(0, undo.status) << undo.out << undo.err;
  EXPECT_EQ((std::vector<std::string>{so + "IMG.jpg"}), ListNames(folder));

  // The folder's own name is no ASCII, which a Linux shell hands on to a
  // 1252 program only as its likeness: the pass there is over its parent.
  const CliResult pass = RunCliUnderCodePage1252({"-R", dir.path(), "IMG", "PIC"});
  EXPECT_EQ(0, pass.status) << pass.out << pass.err;
  EXPECT_EQ((std::vector<std::string>{so + "PIC.jpg"}), ListNames(folder));
  const CliResult back = Cli({"--undo", dir.path()});
  EXPECT_EQ(0, back.status) << back.out << back.err;
  EXPECT_EQ((std::vector<std::string>{so + "IMG.jpg"}), ListNames(folder));
#endif
}

TEST_F(CliUndoTest, NothingToUndoIsRefused) {
  TestDir other;
  const CliResult undo = Cli({"--undo", other.path()});
  EXPECT_EQ(2, undo.status);
  EXPECT_EQ(0u, undo.err.find(Said{"nomvane-cli: no pass to undo over '", u8"nomvane-cli: 履歴に '"}())) << undo.err;
  EXPECT_EQ(before, Contents(dir));
}

// What the history keeps, and that what it says of a pass is true.

bool AnyNameStartsWith(const std::string& dir, const std::string& prefix) {
  for (const std::string& name : ListNames(dir)) {
    if (name.compare(0, prefix.size(), prefix) == 0) return true;
  }
  return false;
}

// The --history line of the newest pass over `folder`, or "" when none.
std::string PassLine(const CliResult& history, const std::string& folder) {
  CString real;
  RealDirectoryPath(folder, real);
  std::string newest;
  for (const std::string& line : Lines(history.out)) {
    if (line.find("  " + real.str() + "  ") != std::string::npos && line.find(kPassRow()) != std::string::npos) {
      newest = line;
    }
  }
  return newest;
}

TEST_F(CliUndoTest, RunningPassOutlivesFiftyFiveShortPassesAndIsUndone) {
  if (kWindows) GTEST_SKIP() << "under Wine the tests share the prefix's history, which 55 passes would trim for the "
                                "tests running beside this one";
  TestDir busy;
  // Far more listing than a pipe holds: the pass waits in its listing.
  const int files = 1500;
  for (int i = 0; i < files; ++i) {
    char name[80];
    std::snprintf(name, sizeof name, "IMG_%04d_with_a_name_long_enough_to_fill_a_pipe.jpg", i);
    MakeFile(busy / name, name);
  }
  const FolderInvariant busyCheck(busy.path(), {}, {temp.path(), state.path()});
  const FolderInvariant check(dir.path(), {}, {temp.path(), state.path()});
  HeldCli held({"--all", busy.path(), "IMG", "pic"});
  ASSERT_TRUE(WaitUntil([&] { return AnyNameStartsWith(busy.path(), "pic_"); })) << "the long pass never began";
  for (int i = 0; i < 55; ++i) {
    ASSERT_EQ(0, Cli({dir.path(), i % 2 ? "photo" : "IMG", i % 2 ? "IMG" : "photo"}).status) << i;
  }
  EXPECT_NE("", PassLine(Cli({"--history"}), busy.path())) << "the running pass's entry is kept";
  const CliResult& done = held.Finish();
  ASSERT_TRUE(done.finished);
  EXPECT_EQ(0, done.status) << done.err;
  const CliResult history = Cli({"--history"});
  EXPECT_NE(std::string::npos, PassLine(history, busy.path()).find("renamed 1500  failed 0  complete"))
      << history.out;
  EXPECT_NE(std::string::npos, history.err.find(" older files were dropped")) << history.err;
  const CliResult undo = Cli({"--undo", "--quiet", busy.path()});
  EXPECT_EQ(0, undo.status) << undo.err;
  EXPECT_TRUE(busyCheck.Holds(0, 0));
  EXPECT_TRUE(check.Holds(3, 0)) << "55 passes, the last one IMG -> photo";
}

TEST_F(CliUndoTest, HistoryStaysWithinItsBytesAfterManyBigPasses) {
  if (kWindows) GTEST_SKIP() << "under Wine the tests share the prefix's history";
  // Eight big passes over the folder as the history holds them: 80 MiB of
  // records, written here rather than renamed for (a pass over 100,000
  // files writes about as much), in the second format, which stays read.
  CString real;
  ASSERT_TRUE(RealDirectoryPath(dir.path(), real));
  const std::string history = state.path() + "/nomvane/history";
  MakeDirectory(state / "nomvane");
  MakeDirectory(history);
  std::string records;
  for (int i = 0; records.size() < size_t{10} * 1024 * 1024; ++i) {
    records += "rename\tIMG_x" + std::to_string(i) + ".jpg\tphoto_x" + std::to_string(i) + ".jpg\t1\t" +
               std::to_string(1000000 + i) + "\t10\t20\n";
  }
  for (int n = 1; n <= 8; ++n) {
    char name[64];
    std::snprintf(name, sizeof name, "%010d-%010d.nvh", n, n);
    MakeFile(history + "/" + name, "nomvane-history\t2\t0000000000\npass\t" + std::to_string(n) +
                                        "\tpass\t0\t" + real.str() + "\tauto\tIMG_x\tphoto_x\t0\t0\t" +
                                        std::to_string(n) + "\t" + real.str() + "\n" + records + "end\t0\t0\t0\t0\n");
  }
  const FolderInvariant check(dir.path(), {}, {temp.path(), state.path()});
  ASSERT_EQ(0, Cli({dir.path(), "IMG", "photo"}).status);
  uint64_t bytes = 0;
  for (const std::string& name : ListNames(history)) bytes += ReadWholeFile(history + "/" + name).size();
  EXPECT_LE(bytes, kHistoryBytesKept) << "the newest entry is small: the bound holds whole";
  EXPECT_GE(bytes, kHistoryBytesKept - uint64_t{11} * 1024 * 1024) << "no more was dropped than the bound asks";
  const CliResult listed = Cli({"--history"});
  EXPECT_NE(std::string::npos, listed.err.find("; 2 older files were dropped")) << listed.err;
  EXPECT_EQ(0, Cli({"--undo", dir.path()}).status);
  EXPECT_TRUE(check.Holds(0, 0));
}

TEST_F(CliUndoTest, PassThatRenamedNothingDoesNotHideThePassBefore) {
  const FolderInvariant check(dir.path(), {}, {temp.path(), state.path()});
  ASSERT_EQ(0, Cli({"--all", dir.path(), "IMG", "photo"}).status);
  // Its only file finds its new name taken: recorded, renamed nothing.
  ASSERT_EQ(1, Cli({dir.path(), "notes.txt", "photo_1.jpg"}).status);
  const CliResult undo = Cli({"--undo", dir.path()});
  EXPECT_EQ(0, undo.status) << undo.out << undo.err;
  EXPECT_EQ(before, Contents(dir)) << undo.out;
  EXPECT_TRUE(check.Holds(0, 0));
}

TEST_F(CliUndoTest, UndoThatMovedNothingLeavesThePassToUndo) {
  const FolderInvariant check(dir.path(), {}, {temp.path(), state.path()});
  ASSERT_EQ(0, Cli({"--all", dir.path(), "IMG", "photo"}).status);
  // The renamed files away for a while: the undo finds none of them.
  TestDir away;
  const std::vector<std::string> renamed = {"photo_1.jpg", "photo_2.jpg", "photo_photo_3.jpg"};
  for (const std::string& name : renamed) ASSERT_EQ(0, std::rename((dir / name).c_str(), (away / name).c_str()));
  const CliResult none = Cli({"--undo", dir.path()});
  EXPECT_EQ(1, none.status) << none.out << none.err;
  const std::string line = PassLine(Cli({"--history"}), dir.path());
  EXPECT_EQ(std::string::npos, line.find(Said{"undone", u8"元に戻し済み"}())) << line;
  for (const std::string& name : renamed) ASSERT_EQ(0, std::rename((away / name).c_str(), (dir / name).c_str()));
  const CliResult undo = Cli({"--undo", dir.path()});
  EXPECT_EQ(0, undo.status) << undo.out << undo.err;
  EXPECT_EQ(before, Contents(dir));
  EXPECT_TRUE(check.Holds(0, 0));
}

TEST_F(CliUndoTest, CountsOfAKilledPassAreNeverShort) {
  // Killed just after its second rename (two made), or between the second
  // rename's record and the rename (one made): what --history says holds
  // for both.
  for (const char* kill : {"renamed:2", "renaming:2"}) {
    SCOPED_TRACE(kill);
    const FolderInvariant check(dir.path(), {}, {temp.path(), state.path()});
    RunSeamedCli({"--all", dir.path(), "IMG", "photo"}, kill);
    const std::string line = PassLine(Cli({"--history"}), dir.path());
    EXPECT_NE(std::string::npos,
              line.find(Said{"renamed up to 2  failed 0  not ended", u8"変更 最大 2  失敗 0  終わっていません"}()))
        << line;
    ASSERT_EQ(0, Cli({"--undo", "--quiet", dir.path()}).status);
    EXPECT_TRUE(check.Holds(0, 0));
  }
}

#ifndef _WIN32
// POSIX: nomvane-cli run with a bound on the size of every file it writes
// (SIGXFSZ ignored, so that a write past it fails as on a full disk).
CliResult RunWithFileSizeBound(int bytes, const std::vector<std::string>& args) {
  return RunCliUnder({"/bin/sh", "-c", "trap '' XFSZ; exec prlimit --fsize=" + std::to_string(bytes) + " -- \"$@\"",
                      "sh"},
                     args, {});
}

TEST_F(CliUndoTest, FullHistoryDiskRefusesTheUndoAndLeavesNothingBehind) {
  const FolderInvariant check(dir.path(), {}, {temp.path(), state.path()});
  ASSERT_EQ(0, Cli({"--all", dir.path(), "IMG", "photo"}).status);
  const std::string history = state.path() + "/nomvane/history";
  const Folder renamed = Contents(dir);
  // Twice: the first refusal leaves nothing that the second would find.
  for (const char* move : {"--undo", "--undo", "--redo"}) {
    SCOPED_TRACE(move);
    if (std::string(move) == "--redo") {
      ASSERT_EQ(0, Cli({"--undo", dir.path()}).status);
    }
    const std::vector<std::string> recorded = ListNames(history);
    const Folder was = Contents(dir);
    const CliResult refused = RunWithFileSizeBound(0, {move, dir.path()});
    ASSERT_TRUE(refused.finished);
    EXPECT_EQ(3, refused.status) << refused.err;
    EXPECT_NE(std::string::npos, refused.err.find("free space on its disk")) << refused.err;
    EXPECT_EQ(std::string::npos, refused.err.find("--no-history")) << "an undo refuses it: " << refused.err;
    EXPECT_EQ(recorded, ListNames(history)) << "no empty entry left behind";
    EXPECT_EQ(was, Contents(dir));
    const CliResult listed = Cli({"--history"});
    EXPECT_EQ(std::string::npos, listed.err.find("damaged")) << listed.err;
  }
  EXPECT_EQ(0, Cli({"--redo", dir.path()}).status);
  EXPECT_EQ(renamed, Contents(dir));
  EXPECT_EQ(0, Cli({"--undo", dir.path()}).status);
  EXPECT_TRUE(check.Holds(0, 0));
}

TEST_F(CliUndoTest, StoppedPassSaysWhyItStopped) {
  // Names long enough that the history's second record passes the bound on
  // a file's size (the journal's lines are shorter).
  const std::string longName(120, 'x');
  for (const char* name : {"a1", "a2", "a3"}) MakeFile(dir / (std::string(name) + ".txt"), name);
  const FolderInvariant check(dir.path(), {}, {temp.path(), state.path()});
  const CliResult stopped = RunWithFileSizeBound(700, {dir.path(), "a", longName});
  EXPECT_EQ(3, stopped.status) << stopped.err;
  std::string line = PassLine(Cli({"--history"}), dir.path());
  EXPECT_NE(std::string::npos, line.find("stopped: the history could not record a rename")) << line;
  ASSERT_EQ(0, Cli({"--undo", "--quiet", dir.path()}).status);
  EXPECT_TRUE(check.Holds(0, 0));

  // Files that cannot be renamed in a folder that takes new files: the
  // system refuses every rename (root only): each file fails, and the pass
  // goes on to its end.
  std::vector<std::unique_ptr<FileHold>> holds;
  for (const char* name : {"a1.txt", "a2.txt", "a3.txt"}) {
    holds.push_back(std::make_unique<FileHold>(dir / name));
    if (!holds.back()->held()) GTEST_SKIP() << "no way to hold a file against renames here (it needs root)";
  }
  const CliResult refused = Cli({dir.path(), "a", "b"});
  EXPECT_EQ(1, refused.status) << refused.err;
  line = PassLine(Cli({"--history"}), dir.path());
  EXPECT_NE(std::string::npos, line.find("renamed 0  failed 3  complete")) << line;
}
#endif

}  // namespace
