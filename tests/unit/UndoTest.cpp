// The rename history and undo on real folders: a pass recorded and undone,
// undone again, undone after the folder changed, and after a pass that was
// killed between a record and its rename.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "DiskMedium.h"
#include "History.h"
#include "Mbcs.h"
#include "RecordFile.h"
#include "RenameJob.h"
#include "TestDir.h"
#include "Undo.h"

namespace {

// A pass on the disk recorded in the history, wired as the window wires its
// own.
void RunRecorded(CRenameJob& job) {
  CDiskMedium disk;
  CHistoryWriter history("pass", job);
  job.RunOver(disk, history);
  history.Finish();
}

std::map<std::string, std::string> Contents(const std::string& dir) {
  std::map<std::string, std::string> contents;
  for (const std::string& name : ListNames(dir)) contents[name] = ReadWholeFile(dir + kPathSeparator + name);
  return contents;
}

class UndoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OverrideCodePageForTests(932);
    SetTempDirectory(temp.path());
    SetStateDirectory(state.path());  // where it can be: a history of this test's own
  }

  // A recorded pass, as the window runs it.
  void RunPass(const std::string& search, const std::string& replace, int all = 1) {
    CRenameJob job;
    job.SetUp(dir.path(), search, replace, replace.empty(), all);
    RunRecorded(job);
  }
  CHistoryPass LastPass() {
    const std::vector<CHistoryPass> passes = ReadHistory();
    const CHistoryPass* pass = PassToUndo(passes, dir.path());
    if (!pass) ADD_FAILURE() << "no recorded pass over " << dir.path();
    return pass ? *pass : CHistoryPass();
  }
  std::vector<CUndoStep> Undo(bool dryRun = false) {
    CPassObserver quiet;
    return UndoPass(LastPass(), dryRun, quiet);
  }

  TestDir dir;
  TestDir temp;
  TestDir state;
};

TEST_F(UndoTest, PassIsRecordedAndUndoneToEveryNameAndContent) {
  for (const char* name : {"IMG_1.jpg", "IMG_2.jpg", "IMG_IMG.jpg", "other.txt", "\x83\x41IMG.jpg"}) {
    MakeFile(dir / name, name);
  }
  const auto before = Contents(dir.path());
  RunPass("IMG", "photo");
  ASSERT_NE(before, Contents(dir.path()));

  const CHistoryPass pass = LastPass();
  EXPECT_EQ("pass", pass.kind.str());
  EXPECT_EQ(dir.path(), pass.dir.str());
  EXPECT_EQ("IMG", pass.search.str());
  EXPECT_EQ("photo", pass.replace.str());
  EXPECT_EQ(1, pass.mode);
  EXPECT_TRUE(pass.ended);
  EXPECT_TRUE(pass.complete);
  EXPECT_EQ(4, pass.renamed);
  EXPECT_EQ(4u, pass.renames.size());

  const std::vector<CUndoStep> dry = Undo(true);
  EXPECT_NE(before, Contents(dir.path())) << "a dry run renames nothing";
  const std::vector<CUndoStep> steps = Undo();
  ASSERT_EQ(4u, steps.size());
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(steps[i].from.str());
    EXPECT_EQ(CUndoStep::undone, steps[i].outcome);
    EXPECT_EQ(dry[i].from, steps[i].from) << "the dry run names the same steps";
    EXPECT_EQ(dry[i].outcome, steps[i].outcome);
  }
  EXPECT_EQ(before, Contents(dir.path()));
  const std::vector<CHistoryPass> passes = ReadHistory();
  EXPECT_TRUE(IsUndone(passes, pass));
  const CHistoryPass* next = PassToUndo(passes, dir.path());
  ASSERT_NE(nullptr, next);
  EXPECT_EQ(pass.file, next->undoes) << "the next undo takes the undo itself";
}

TEST_F(UndoTest, UndoOfAnUndoRenamesAgain) {
  MakeFile(dir / "a.txt", "a");
  RunPass("a", "b");
  const auto renamed = Contents(dir.path());
  Undo();
  EXPECT_EQ((std::map<std::string, std::string>{{"a.txt", "a"}}), Contents(dir.path()));
  Undo();
  EXPECT_EQ(renamed, Contents(dir.path()));
  Undo();
  EXPECT_EQ((std::map<std::string, std::string>{{"a.txt", "a"}}), Contents(dir.path()));
}

TEST_F(UndoTest, FolderChangedSinceThePassUndoesTheRestAndNamesEachException) {
  for (const char* name : {"x_gone", "x_replaced", "x_taken", "x_kept"}) MakeFile(dir / name, name);
  RunPass("x_", "y_");
  std::remove((dir / "y_gone").c_str());
  std::remove((dir / "y_replaced").c_str());
  MakeFile(dir / "y_replaced", "another file of the same name");
  MakeFile(dir / "x_taken", "a new file under the old name");

  std::map<std::string, CUndoStep::Outcome> outcomes;
  for (const CUndoStep& step : Undo()) outcomes[step.from.str().substr(dir.path().size() + 1)] = step.outcome;
  const std::map<std::string, CUndoStep::Outcome> expected = {
      {"y_gone", CUndoStep::gone},
      {"y_replaced", CUndoStep::changed},
      {"y_taken", CUndoStep::taken},
      {"y_kept", CUndoStep::undone},
  };
  EXPECT_EQ(expected, outcomes);
  const std::map<std::string, std::string> after = {{"x_kept", "x_kept"},
                                                    {"x_taken", "a new file under the old name"},
                                                    {"y_replaced", "another file of the same name"},
                                                    {"y_taken", "x_taken"}};
  EXPECT_EQ(after, Contents(dir.path())) << "nothing replaced, nothing lost";
  EXPECT_FALSE(IsUndone(ReadHistory(), LastPass())) << "an undo with exceptions leaves the pass not undone";
}

TEST_F(UndoTest, PassKilledBetweenARecordAndItsRenameIsUndoneCompletely) {
  // The pass renamed a.txt and recorded b.txt, then was killed before
  // renaming b.txt: no end line.
  MakeFile(dir / "a.txt", "a");
  MakeFile(dir / "b.txt", "b");
  {
    CRenameJob job;
    job.SetUp(dir.path(), ".txt", ".jpg", 0, 1);
    CHistoryWriter history("pass", job);
    history.OnRenaming(dir / "a.txt", dir / "a.jpg");
    CFile::Rename((dir / "a.txt").c_str(), (dir / "a.jpg").c_str());
    history.OnRenaming(dir / "b.txt", dir / "b.jpg");
  }
  const CHistoryPass pass = LastPass();
  EXPECT_FALSE(pass.ended);
  std::vector<CUndoStep::Outcome> outcomes;
  for (const CUndoStep& step : Undo()) outcomes.push_back(step.outcome);
  EXPECT_EQ((std::vector<CUndoStep::Outcome>{CUndoStep::alreadyBack, CUndoStep::undone}), outcomes);
  EXPECT_EQ((std::map<std::string, std::string>{{"a.txt", "a"}, {"b.txt", "b"}}), Contents(dir.path()));
}

TEST_F(UndoTest, HistoryThatCannotBeWrittenLeavesThePassUnchanged) {
  TestDir broken;
  if (!SetStateDirectory(broken.path())) {
    GTEST_SKIP() << "the history folder of the test prefix is shared by the tests that run at once";
  }
  MakeFile(broken / "nomvane", "a file where the history's folder would be");
  MakeFile(dir / "IMG_1.jpg", "1");
  CRenameJob job;
  job.SetUp(dir.path(), "IMG", "photo", 0, 1);
  RunRecorded(job);
  int32_t renamed = 0, failed = 0;
  job.GetCounts(&renamed, &failed);
  EXPECT_EQ(1, renamed);
  EXPECT_EQ((std::map<std::string, std::string>{{"photo_1.jpg", "1"}}), Contents(dir.path()));
  EXPECT_TRUE(ReadHistory().empty());
}

TEST_F(UndoTest, HistoryKeepsTheNewestPasses) {
  // In the test prefix's shared history folder, 53 passes would push out
  // the passes of the tests that run at the same time.
  if (!SetStateDirectory(state.path())) GTEST_SKIP() << "the history folder is shared here";
  MakeFile(dir / "a", "a");
  for (int i = 0; i < kHistoryPassesKept + 3; ++i) RunPass(i % 2 ? "b" : "a", i % 2 ? "a" : "b");
  const std::vector<CHistoryPass> passes = ReadHistory();
  EXPECT_EQ(static_cast<size_t>(kHistoryPassesKept), passes.size());
}

TEST(HistoryFormatTest, NamesWithAnyBytesComeBackWhole) {
  const std::string name = std::string("a\tb\nc\r%d\x01\x7F\x83\x41", 12);
  CRenameJob job;
  job.SetUp("dir", name, "", 1, 0);
  TestDir state;
  SetStateDirectory(state.path());
  CHistoryWriter history("pass", job);
  history.OnRenaming(name, name + "2");
  history.Finish();
  bool found = false;
  for (const CHistoryPass& pass : ReadHistory()) {
    if (pass.file != history.FileName()) continue;
    found = true;
    EXPECT_EQ(name, pass.search.str());
    ASSERT_EQ(1u, pass.renames.size());
    EXPECT_EQ(name, pass.renames[0].oldPath.str());
    EXPECT_EQ(name + "2", pass.renames[0].newPath.str());
    EXPECT_FALSE(pass.complete) << "the file's state could not be read";
  }
  EXPECT_TRUE(found);
  const std::string header = "nomvane-history\t1\npass\tpass\t1\td\ts\tr\t1\t\n";
  CHistoryPass killed;
  EXPECT_TRUE(ParseHistory(header + "rename\ta\tb\t1\t2\t3\t4\n" + std::string(100, '\0'), killed))
      << "zero bytes that a killed pass left behind its last record";
  EXPECT_EQ(1u, killed.renames.size());
  EXPECT_FALSE(killed.ended);
  CHistoryPass cut;
  EXPECT_FALSE(ParseHistory("nomvane-history\t1\npass\tpass\t1\td\ts\tr\t1\t\nrename\ta\tb\t1\t2\n", cut))
      << "a rename line with fields missing";
}

TEST(RecordFileTest, RecordsComeBackWholeAcrossItsChunks) {
  TestDir dir;
  const std::string path = dir / "records";
  std::string expected;
  {
    CRecordFile file;
    ASSERT_TRUE(file.Create(path.c_str()));
    EXPECT_FALSE(CRecordFile().Create(path.c_str())) << "an existing file is never opened";
    for (int i = 0; expected.size() < size_t{700} * 1024; ++i) {
      const std::string record = "record " + std::to_string(i) + std::string(static_cast<size_t>(i % 5000), 'r') + "\n";
      ASSERT_TRUE(file.Append(record.data(), record.size()));
      expected += record;
    }
    EXPECT_TRUE(file.Finish());
  }
  EXPECT_EQ(expected.size(), ReadWholeFile(path).size());
  EXPECT_TRUE(expected == ReadWholeFile(path)) << "the bytes, in their order, and nothing behind them";
}

}  // namespace
