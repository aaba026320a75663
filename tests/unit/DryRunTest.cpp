// The dry run walks the pass's own steps over a simulation: on a directory
// that nothing else changes, it reports exactly what the pass then does, in
// the same order, and touches nothing itself.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MetAgainMedium.h"
#include "DryRunMedium.h"
#include "FileFind.h"
#include "Journal.h"
#include "PassContract.h"
#include "RenameJob.h"
#include "TestDir.h"

namespace {

constexpr bool kCaseInsensitive = kNamesIgnoreCase;

// Every event of a pass, one line each, names without the directory.
class EventLog : public CPassObserver {
 public:
  explicit EventLog(const std::string& dir) : m_skip(dir.size() + 1) {}
  void OnExamined() override { events.emplace_back("examined"); }
  void OnRenaming(const CString& oldPath, const CString& newPath) override { Add("renaming", oldPath, newPath); }
  void OnRenamed(const CString& oldPath, const CString& newPath) override { Add("renamed", oldPath, newPath); }
  void OnFailed(const CString& oldPath, const CString& newPath, ProbeResult why) override {
    Add(why == ProbeResult::taken ? "failed: taken" : "failed: not creatable", oldPath, newPath);
  }

  std::vector<std::string> events;

 private:
  void Add(const std::string& what, const CString& oldPath, const CString& newPath) {
    events.push_back(what + " " + oldPath.str().substr(m_skip) + " -> " + newPath.str().substr(m_skip));
  }
  size_t m_skip;
};

class DryRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetTempDirectory(temp.path());
    ASSERT_TRUE(JournalPath(journal));
  }

  static std::vector<std::string> RunPass(const std::string& dir, CPassMedium& medium, const char* search,
                                          const char* replace, int all) {
    CRenameJob job;
    job.SetUp(dir, search, replace, replace[0] == '\0', all);
    EventLog log(dir);
    const PassOutcome outcome = job.RunOver(medium, log);
    if (outcome != PassOutcome::done) log.events.push_back("refused " + std::to_string(static_cast<int>(outcome)));
    return log.events;
  }

  TestDir dir;
  TestDir temp;
  CString journal;
};

TEST_F(DryRunTest, ListsExactlyWhatThePassThenDoes) {
  struct Row {
    const char* name;
    bool posixOnly;
    std::vector<std::string> files;
    std::vector<std::string> directories;
    const char* search;
    const char* replace;
    int all;
    // Names the listing meets again after its own (the seam below).
    std::vector<std::string> metAgain;
  };
  const Row rows[] = {
      // ax and xa both become a.jpg; b.jpg is taken now, c.jpg by a
      // directory; x empties; ex.jpg is freed by one rename and wanted by
      // another (which comes first is the listing's order).
      {"collisions, freed names and files met again",
       false,
       {"ax.jpg", "xa.jpg", "bx.jpg", "b.jpg", "cx.jpg", "x", "dx.jpg", "ex.jpg", "exx.jpg", "other.txt"},
       {"c.jpg"},
       "x",
       "",
       0,
       {"a.jpg", "d.jpg", "dx.jpg", "e.jpg", "ex.jpg"}},
      {"a renamed file met again under its new name", false, {"a.txt"}, {}, "a", "aa", 0, {"aa.txt", "a.txt"}},
      // On Windows A.jpg is taken by a.jpg, and d.jpg by the rename to D.jpg.
      {"letter case", false, {"Ax.jpg", "a.jpg", "bx.jpg", "Dx.jpg", "xd.jpg"}, {}, "x", "", 0,
       {"A.jpg", "b.jpg", "D.jpg", "d.jpg"}},
      // The name k*2.txt is looked up as a pattern: it matches k2.txt only
      // once k1.txt has been renamed to it.
      {"a new name with wildcards over renamed names", true, {"k1.txt", "k*1.txt"}, {}, "1", "2", 1, {"k2.txt"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.posixOnly && kCaseInsensitive) continue;
    TestDir each;
    for (const std::string& name : row.files) MakeFile(each / name, name);
    for (const std::string& name : row.directories) MakeDirectory(each / name);
    const MetAgain extras(std::vector<CString>(row.metAgain.begin(), row.metAgain.end()));
    const std::vector<std::string> before = ListNames(each.path());

    COwnMetAgainMedium<CDryRunMedium> simulation;
    const std::vector<std::string> dryRun = RunPass(each.path(), simulation, row.search, row.replace, row.all);
    EXPECT_EQ(before, ListNames(each.path())) << "the dry run renamed something";
    EXPECT_FALSE(Exists(journal.str())) << "the dry run left a journal";

    COwnMetAgainMedium<CDiskMedium> disk;
    const std::vector<std::string> pass = RunPass(each.path(), disk, row.search, row.replace, row.all);
    EXPECT_EQ(pass, dryRun);
    EXPECT_NE(before, ListNames(each.path())) << "the pass renamed nothing: the row tests nothing";
  }
}

TEST_F(DryRunTest, ProbesAnswerFromTheSimulation) {
  MakeFile(dir / "a");
  MakeFile(dir / "b");
  CDryRunMedium simulation;
  ASSERT_EQ(CPassMedium::Start::started, simulation.StartJournal(journal));
  EXPECT_EQ(ProbeResult::taken, simulation.ProbeTarget(dir / "b")) << "taken now";
  EXPECT_EQ(ProbeResult::free, simulation.ProbeTarget(dir / "c")) << "free";
  EXPECT_FALSE(Exists(dir / "c")) << "the probe's file is removed again";
  EXPECT_EQ(ProbeResult::taken, simulation.ProbeTarget(journal)) << "the pass's own journal is there from its first lookup on";

  simulation.Rename(dir / "a", dir / "c");
  EXPECT_EQ(ProbeResult::taken, simulation.ProbeTarget(dir / "c")) << "taken by an earlier rename";
  EXPECT_EQ(kCaseInsensitive ? ProbeResult::taken : ProbeResult::free, simulation.ProbeTarget(dir / "C"))
      << "letter case, as the platform takes it";
  EXPECT_EQ(ProbeResult::free, simulation.ProbeTarget(dir / "a")) << "moved away";
  EXPECT_TRUE(simulation.JournalContains(dir / "a")) << "a moved-away name is no longer listed";
  EXPECT_FALSE(simulation.JournalContains(dir / "b"));
  EXPECT_EQ((std::vector<std::string>{"a", "b"}), ListNames(dir.path())) << "the disk is as it was";

  if (!kCaseInsensitive) {
    // A name only Linux can hold: once moved away, CreateNew still refuses it.
    MakeFile(dir / "q\r");
    simulation.Rename(dir / "q\r", dir / "q");
    EXPECT_EQ(ProbeResult::notCreatable, simulation.ProbeTarget(dir / "q\r"));
  }
}

TEST_F(DryRunTest, JournalCheckLeavesTheJournalAsItWas) {
  {
    CDryRunMedium simulation;
    EXPECT_EQ(CPassMedium::Start::started, simulation.StartJournal(journal));
    EXPECT_FALSE(Exists(journal.str())) << "a missing journal stays missing";
  }
  {
    MakeFile(journal.str(), "left by an interrupted pass\n");
    CDryRunMedium simulation;
    EXPECT_EQ(CPassMedium::Start::started, simulation.StartJournal(journal));
    EXPECT_EQ("left by an interrupted pass\n", ReadWholeFile(journal.str())) << "an old journal is left alone";
  }
  {
    CFile::Remove(journal);
    MakeDirectory(journal.str());
    CDryRunMedium simulation;
    EXPECT_EQ(CPassMedium::Start::unplaceable, simulation.StartJournal(journal)) << "refused where the pass refuses";
  }
}

}  // namespace
