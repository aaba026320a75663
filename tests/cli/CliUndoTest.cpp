// Undo from the command line, as a user meets it: nomvane-cli run as its own
// process on real folders, natively and under Wine. A pass and its undo
// leave every name with its content; an undo after the folder changed
// undoes the rest and names each exception; a pass killed in its middle is
// undone completely; an undo is undone in turn.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "CliRun.h"
#include "Journal.h"
#include "System.h"
#include "TestDir.h"

namespace {

using Folder = std::map<std::string, std::string>;  // name -> content

Folder Contents(const TestDir& dir) {
  Folder folder;
  for (const std::string& name : ListNames(dir.path())) folder[name] = ReadWholeFile(dir / name);
  return folder;
}

class CliUndoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Natively a history of this test's own; under Wine the prefix's, where
    // every undo names its own folder. The journals of killed passes stay
    // in a temporary directory of the test's own.
    SetStateDirectory(state.path());
    char buffer[kSystemPathBuffer];
    const unsigned length = QueryTempPath(buffer, kSystemPathBuffer);
    originalTemp.assign(buffer, length < kSystemPathBuffer ? length : 0);
    SetTempDirectory(temp.path());
    for (const char* name : {"IMG_1.jpg", "IMG_2.jpg", "IMG_IMG_3.jpg", "notes.txt"}) MakeFile(dir / name, name);
    before = Contents(dir);
  }
  void TearDown() override {
    SetEnvironment("NOMVANE_TEST_KILL", "");
    SetTempDirectory(originalTemp);
  }

  CliResult Cli(const std::vector<std::string>& args) {
    CliResult result = RunCli(args);
    EXPECT_TRUE(result.finished) << result.err;
    return result;
  }

  TestDir state;
  TestDir temp;
  TestDir dir;
  Folder before;
  std::string originalTemp;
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
    if (line.find(folderName) == std::string::npos || line.find("  pass  ") == std::string::npos) continue;
    passListed = true;
    EXPECT_NE(std::string::npos, line.find("renamed 3  failed 0  complete  undone")) << line;
    EXPECT_NE(std::string::npos, line.find("IMG -> photo")) << line;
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
    SetEnvironment("NOMVANE_TEST_KILL", kill);
    const CliResult killed = RunCli({"--all", dir.path(), "IMG", "photo"});
    SetEnvironment("NOMVANE_TEST_KILL", "");
    EXPECT_NE(0, killed.status);
    EXPECT_NE(before, Contents(dir)) << "the pass renamed something before it was killed";
    const CliResult undo = Cli({"--undo", dir.path()});
    EXPECT_EQ(0, undo.status) << undo.out << undo.err;
    EXPECT_EQ(before, Contents(dir));
  }
}

TEST_F(CliUndoTest, UndoOfAnUndoRenamesAgain) {
  ASSERT_EQ(0, Cli({dir.path(), "IMG", "photo"}).status);
  const Folder renamed = Contents(dir);
  ASSERT_EQ(0, Cli({"--undo", dir.path()}).status);
  EXPECT_EQ(before, Contents(dir));
  ASSERT_EQ(0, Cli({"--undo", dir.path()}).status);
  EXPECT_EQ(renamed, Contents(dir));
}

TEST_F(CliUndoTest, NothingToUndoIsRefused) {
  TestDir other;
  const CliResult undo = Cli({"--undo", other.path()});
  EXPECT_EQ(2, undo.status);
  EXPECT_EQ(0u, undo.err.find(Said{"nomvane-cli: no pass to undo over '", u8"nomvane-cli: 履歴に '"}())) << undo.err;
  EXPECT_EQ(before, Contents(dir));
}

}  // namespace
