// The directory pass on real directories: a fresh one per test, with the
// temporary directory (and so the journal) pointed at a fresh one too.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "MetAgainMedium.h"
#include "DiskMedium.h"
#include "FileException.h"
#include "FileFind.h"
#include "Journal.h"
#include "LockHolder.h"
#include "CodePageForTests.h"
#include "RenameJob.h"
#include "TestDir.h"

namespace {

// Windows and Wine match names without regard to letter case.
constexpr bool kCaseInsensitive = kNamesIgnoreCase;

// Each test lays out its files in dir, runs a pass, and compares the counts it returns with what
// is then on disk. The path in journal is worked out once in SetUp, so a test that moves the
// temporary directory and still needs the journal must ask for the path again.
class PassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Code page 932 is fixed here so that names are cut into characters the same way on every
    // machine; the double-byte tests depend on it.
    OverrideCodePageForTests(932);
    // This must come before JournalPath, because the journal's path follows from the temporary
    // directory.
    SetTempDirectory(temp.path());
    ASSERT_TRUE(JournalPath(journal));
  }

  // The outcome travels with the counts because 0 renamed and 0 failed alone cannot tell a pass
  // that found no targets from one that refused to start.
  struct Counts {
    int32_t renamed = 0;
    int32_t failed = 0;
    PassOutcome outcome = PassOutcome::done;
  };
  // The set-up job's pass on the disk.
  static PassOutcome Run(CRenameJob& job) {
    // The wrapper adds the names of a MetAgain in scope to the disk's own listing. Tests without
    // one get the plain listing.
    COwnMetAgainMedium<CDiskMedium> disk;
    CPassObserver quiet;
    return job.RunOver(disk, quiet);
  }
  // With all at 1 every occurrence is replaced, so IMG_IMG_2.jpg becomes pic_pic_2.jpg; at 0 just
  // the first is, so a.txt becomes aa.txt. If the pass throws, no counts come back, so a test that
  // expects an exception sets up its own job.
  Counts RunPass(const std::string& search, const std::string& replace, int all) {
    CRenameJob job;
    job.SetUp(dir.path(), search, replace, replace.empty(), all);
    Counts counts;
    counts.outcome = Run(job);
    job.GetCounts(&counts.renamed, &counts.failed);
    return counts;
  }
  // Every file holds its own first name as its content, so a test can tell which file ended up
  // under a name.
  void MakeFiles(const std::vector<std::string>& names) {
    for (const std::string& name : names) MakeFile(dir / name, name);
  }

  // Declared first, so it is built before SetUp changes the temporary directory and destroyed
  // after both test directories are gone.
  TempDirectoryRestored restored;
  TestDir dir;
  TestDir temp;
  CString journal;
};

// Four files are targets: two are renamed and two find their new name taken. A name starting with
// a dot, a directory and a name without the search text appear in neither count.
TEST_F(PassTest, RenamesEveryTargetFileOnceAndCountsTakenNamesAsFailed) {
  MakeFiles({"IMG_1.jpg", "IMG_IMG_2.jpg", "other.txt", "IMG_3.jpg", "pic_3.jpg", "IMG_4.jpg", ".IMG_hidden"});
  // A directory blocks a new name just as a file does, so IMG_4.jpg has to stay.
  MakeDirectory(dir / "pic_4.jpg");
  MakeDirectory(dir / "IMG_dir");

  const Counts counts = RunPass("IMG", "pic", 1);

  EXPECT_EQ(2, counts.renamed);
  EXPECT_EQ(2, counts.failed) << "pic_3.jpg is a file and pic_4.jpg a directory";
  // The names are in byte order, capitals before small letters, as the comparison is by position.
  const std::vector<std::string> expected = {".IMG_hidden", "IMG_3.jpg", "IMG_4.jpg", "IMG_dir", "other.txt",
                                             "pic_1.jpg",   "pic_3.jpg", "pic_4.jpg", "pic_pic_2.jpg"};
  EXPECT_EQ(expected, ListNames(dir.path()));
  EXPECT_EQ("IMG_1.jpg", ReadWholeFile(dir / "pic_1.jpg")) << "the content moves with the name";
  EXPECT_EQ("pic_3.jpg", ReadWholeFile(dir / "pic_3.jpg")) << "the taken name keeps its own file";
  EXPECT_FALSE(Exists(journal.str())) << "the journal is gone after the pass";
}

TEST_F(PassTest, HiddenFilesAreNoTargets) {
  MakeFiles({"IMG_attr.jpg"});
  MakeHidden(dir / "IMG_attr.jpg");
  // IMG_attr.jpg has no leading dot, so outside Windows it would be an ordinary target and the
  // count below would be 1.
  if (!kWindowsBuild) GTEST_SKIP() << "POSIX hides by a leading dot only";
  EXPECT_EQ(0, RunPass("IMG", "pic", 1).renamed);
  EXPECT_TRUE(Exists(dir / "IMG_attr.jpg"));
}

TEST_F(PassTest, FileMetAgainUnderItsNewNameIsPassedOver) {
  // Without the journal, a.txt would become aa.txt and then aaa.txt.
  MakeFiles({"a.txt"});
  // It must live until the pass has listed the folder. The listing then offers aa.txt after a.txt
  // has been renamed, and the journal line for that path is what keeps the count at 1 instead of
  // 2.
  const MetAgain extras({"aa.txt"});
  const Counts counts = RunPass("a", "aa", 0);
  EXPECT_EQ(1, counts.renamed);
  EXPECT_EQ(0, counts.failed);
  EXPECT_EQ(std::vector<std::string>{"aa.txt"}, ListNames(dir.path()));
}

// This checks the test tool itself: if the extra entries did not reach the listing, the test above
// would pass without proving anything about the journal.
TEST(MetAgainTest, EndsWithItsScopeAndRestoresTheNamesBefore) {
  TestDir dir;
  MakeFile(dir / "a");
  auto listed = [&] {
    std::vector<std::string> names;
    COwnMetAgainMedium<CDiskMedium> medium;
    EXPECT_EQ(CPassMedium::Start::started, medium.OpenFolder(dir.path()));
    CFileFind find;
    FindEntry first;
    bool more = find.FindIn(medium.List(first), first);
    while (more) {
      // FindNext loads the next entry and returns whether another follows. The name is therefore
      // read after the call, even when it returned false, or the last entry would be lost.
      more = find.FindNext();
      if (!find.IsDots()) names.push_back(find.GetFileName().str());
    }
    return names;
  };
  const std::vector<std::string> once = {"a"}, twice = {"a", "a"};
  {
    const MetAgain outer({"a"});
    EXPECT_EQ(twice, listed());
    {
      // The inner scope replaces the outer names instead of adding to them. Its own entry arrives
      // as "." and is dropped by IsDots, which leaves the one real file.
      const MetAgain inner({"missing"});
      EXPECT_EQ(once, listed()) << "a missing entry comes as \".\", and the outer ones are set aside";
    }
    EXPECT_EQ(twice, listed()) << "the outer entries again";
  }
  EXPECT_EQ(once, listed()) << "no entries left to the next listing";
}

TEST_F(PassTest, JournalProtectsPathsOfAnyLength) {
  // A full path far beyond 260 bytes still matches its journal line.
  const std::string base(150, 'b');
  MakeFiles({base + ".txt"});
  const MetAgain extras({base + base + ".txt"});
  const Counts counts = RunPass("b", "bb", 0);
  EXPECT_EQ(1, counts.renamed);
  // With all at 0 just the first b is doubled, so 150 of them become 151.
  EXPECT_EQ(std::vector<std::string>{"b" + base + ".txt"}, ListNames(dir.path()));
}

TEST_F(PassTest, LeftOverJournalIsRemovedAndProtectsNothing) {
  MakeFiles({"IMG_1.jpg"});
  // The line names the very file to be renamed. If the pass read old lines before clearing them,
  // IMG_1.jpg would be passed over and the count would be 0.
  MakeFile(journal.str(), (dir / "IMG_1.jpg") + "\n");
  EXPECT_EQ(1, RunPass("IMG", "pic", 1).renamed);
  EXPECT_TRUE(Exists(dir / "pic_1.jpg"));
  EXPECT_FALSE(Exists(journal.str()));
}

TEST_F(PassTest, PassWithoutTargetsOrWithoutListingEndsCleanly) {
  MakeDirectory(dir / "IMG_sub");
  EXPECT_EQ(0, RunPass("IMG", "pic", 1).renamed) << "only a directory: the journal was never re-created";
  EXPECT_FALSE(Exists(journal.str()));

  CRenameJob job;
  job.SetUp(dir / "missing", "IMG", "pic", 0, 1);
  // The journal is put there by hand so that its absence afterwards proves a removal. A folder
  // that cannot be listed still ends as done, not as an error.
  MakeFile(journal.str());
  EXPECT_EQ(PassOutcome::done, Run(job));
  EXPECT_FALSE(Exists(journal.str())) << "removed at the start, not re-created";
}

TEST_F(PassTest, TemporaryDirectoryEqualToCurrentDirectoryTouchesNothing) {
  MakeFiles({"IMG_1.jpg"});
  const std::string root = RootDirectory();
  SetTempDirectory(root);
  // The two directories are the same for this one run; the test leaves the root again before it
  // checks anything.
  ChangeDirectory(root);
  const Counts counts = RunPass("IMG", "pic", 1);
  ChangeDirectory(temp.path());
  EXPECT_EQ(PassOutcome::journalUnplaceable, counts.outcome);
  EXPECT_EQ(0, counts.renamed);
  EXPECT_EQ(0, counts.failed);
  EXPECT_TRUE(Exists(dir / "IMG_1.jpg"));
}

TEST_F(PassTest, TemporaryDirectoryThatDoesNotFitStopsThePass) {
  MakeFiles({"IMG_1.jpg"});
  // A temporary path that is too long is reported through the outcome, not by an exception, and no
  // file is touched.
  SetTempDirectory(temp / std::string(300, 't'));
  const Counts counts = RunPass("IMG", "pic", 1);
  EXPECT_EQ(0, counts.renamed);
  EXPECT_EQ(PassOutcome::journalUnplaceable, counts.outcome);
  EXPECT_TRUE(Exists(dir / "IMG_1.jpg"));
}

TEST_F(PassTest, JournalThatCannotBeOpenedStopsThePass) {
  MakeFiles({"IMG_1.jpg"});
  MakeDirectory(journal.str());  // a directory of the journal's name
  EXPECT_EQ(PassOutcome::journalUnplaceable, RunPass("IMG", "pic", 1).outcome);
  EXPECT_TRUE(Exists(dir / "IMG_1.jpg"));
}

TEST_F(PassTest, JournalThatIsASymbolicLinkIsRefused) {
  MakeFiles({"IMG_1.jpg"});
  const std::string victim = temp / "victim";
  // If the pass opened the journal through the link, this content would be cut or overwritten.
  MakeFile(victim, "keep");
  if (!MakeSymlink(victim, journal.str())) GTEST_SKIP() << "no symbolic links here";
  EXPECT_EQ(PassOutcome::journalUnplaceable, RunPass("IMG", "pic", 1).outcome);
  EXPECT_TRUE(Exists(dir / "IMG_1.jpg"));
  EXPECT_EQ("keep", ReadWholeFile(victim));
}

TEST_F(PassTest, ListedTemporaryDirectoryKeepsItsJournal) {
  SetTempDirectory(dir.path());
  // The journal now lies inside the listed folder, so the path taken in SetUp no longer holds.
  ASSERT_TRUE(JournalPath(journal));
  MakeFiles({"a_b.txt"});
  // A journal treated as a target would show up as a second rename or as a failure.
  const Counts counts = RunPass("_", "-", 1);
  EXPECT_EQ(1, counts.renamed) << "the journal itself is never renamed";
  EXPECT_EQ(0, counts.failed);
  EXPECT_EQ(std::vector<std::string>{"a-b.txt"}, ListNames(dir.path()));
}

TEST_F(PassTest, RefusedRenameRaisesAndKeepsEarlierRenames) {
  // A held file cannot be renamed. Wine lists names sorted, so a_IMG.jpg
  // is renamed before b_IMG.jpg is tried; a Linux listing may come in
  // either order, and what was renamed before the failure is checked.
  MakeFiles({"a_IMG.jpg", "b_IMG.jpg"});
  // The job is kept outside the try block because its counts are read after the exception.
  CRenameJob job;
  job.SetUp(dir.path(), "IMG", "pic", 0, 1);
  // The hold lasts to the end of the test, so b_IMG.jpg stays locked for the whole pass.
  FileHold hold(dir / "b_IMG.jpg");
  if (!hold.held()) GTEST_SKIP() << "no way to hold a file against renames here";
  try {
    Run(job);
    ADD_FAILURE() << "the pass ended normally";
  } catch (const CFileException& e) {
    // Windows: the sharing violation 32; Linux: EPERM, access denied.
    EXPECT_EQ(kCaseInsensitive ? CFileException::sharingViolation : CFileException::accessDenied, e.m_cause);
    EXPECT_EQ(kCaseInsensitive ? 32 : EPERM, e.m_lOsError);
    EXPECT_TRUE(e.m_strFileName.IsEmpty());
  }
  int32_t renamed = 0, failed = 0;
  job.GetCounts(&renamed, &failed);
  // The disk tells which file came first, and the checks below follow from that: 1 renamed if
  // a_IMG.jpg was reached before the failure, otherwise 0.
  const bool aFirst = Exists(dir / "a_pic.jpg");
  if (kCaseInsensitive) {
    EXPECT_TRUE(aFirst) << "a_IMG.jpg comes first in a sorted listing";
  }
  EXPECT_EQ(aFirst ? 1 : 0, renamed) << "renamed before the failure, and counted";
  EXPECT_EQ(0, failed);
  EXPECT_EQ(!aFirst, Exists(dir / "a_IMG.jpg"));
  EXPECT_TRUE(Exists(dir / "b_IMG.jpg"));
  EXPECT_FALSE(Exists(dir / "b_pic.jpg"));
  EXPECT_TRUE(Exists(journal.str())) << "the journal stays for the next pass or the close";
}

// In contrast to a held file, which ends the pass with an exception, these cases are counted and
// the pass goes on.
TEST_F(PassTest, NewNamesThatCannotBeTakenCountAsFailed) {
  struct Row {
    const char* name;
    const char* file;
    const char* search;
    const char* replace;
    bool fails;
  };
  // The table keeps a pointer into this string, so it must outlive the rows.
  const std::string longName(300, 'L');
  const Row rows[] = {
      {"a name that empties", "aaa", "a", "", true},
      {"a wildcard matching the file itself", "ax.txt", "x", "*", true},
      {"a case-only change", "img.jpg", "img", "IMG", kCaseInsensitive},
      {"a name too long for the file system", "L.txt", "L", longName.c_str(), true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh folder for each row keeps one row's file from taking another row's new name.
    TestDir each;
    MakeFile(each / row.file, "x");
    CRenameJob job;
    job.SetUp(each.path(), row.search, row.replace, row.replace[0] == '\0', 1);
    Run(job);
    int32_t renamed = 0, failed = 0;
    job.GetCounts(&renamed, &failed);
    EXPECT_EQ(row.fails ? 1 : 0, failed);
    EXPECT_EQ(row.fails ? 0 : 1, renamed);
    if (row.fails) {
      EXPECT_EQ(std::vector<std::string>{row.file}, ListNames(each.path()));
    }
  }
}

TEST_F(PassTest, SeparatorInTheNewNameMovesIntoAnExistingSubdirectory) {
  MakeFiles({"IMG_1.jpg", "IMG_2.jpg"});
  MakeDirectory(dir / "sub");
  // IMG_1.jpg becomes the relative path sub, separator, 1.jpg, so the rename is a move.
  const Counts counts = RunPass("IMG_", std::string("sub") + kPathSeparator, 1);
  EXPECT_EQ(2, counts.renamed);
  EXPECT_EQ((std::vector<std::string>{"1.jpg", "2.jpg"}), ListNames(dir / "sub"));

  TestDir other;
  MakeFile(other / "IMG_1.jpg");
  CRenameJob job;
  // The missing folder is counted as a failed name; Run returns normally.
  job.SetUp(other.path(), "IMG_", std::string("none") + kPathSeparator, 0, 1);
  Run(job);
  int32_t renamed = 0, failed = 0;
  job.GetCounts(&renamed, &failed);
  EXPECT_EQ(1, failed) << "no such subdirectory: nothing can be created there";
}

TEST_F(PassTest, DoubleByteNamesAreRenamedByCharacters) {
  // ア is 83 41 in code page 932; its second byte is no "A". 表 is 95 5C.
  MakeFiles({"\x83\x41\x41.txt", "\x95\x5C" "A.txt"});
  const Counts counts = RunPass("A", "B", 1);
  EXPECT_EQ(2, counts.renamed);
  EXPECT_EQ((std::vector<std::string>{"\x83\x41\x42.txt", "\x95\x5C" "B.txt"}), ListNames(dir.path()));
}

TEST_F(PassTest, LoneLeadByteAtTheEndOfANameIsRenamedSafely) {
  // Windows cannot even hold such a name (it becomes "?"); Linux can.
  if (kCaseInsensitive) GTEST_SKIP() << "no such name under Windows";
  MakeFiles({"A\x83", "AA\x83"});
  const Counts counts = RunPass("\x83", "B", 1);
  EXPECT_EQ(2, counts.renamed);
  EXPECT_EQ((std::vector<std::string>{"AAB", "AB"}), ListNames(dir.path()));
  // The second pass puts the lone lead byte in as the replacement: AB becomes 83 42 and AAB
  // becomes 83 83 42.
  const Counts again = RunPass("A", "\x83", 1);
  EXPECT_EQ(2, again.renamed);
  EXPECT_EQ((std::vector<std::string>{"\x83" "B", "\x83\x83" "B"}), ListNames(dir.path()));
}

TEST_F(PassTest, AnotherCopysRunningPassRefusesThisOneAndKeepsItsJournal) {
  MakeFiles({"IMG_1.jpg"});
  // The line names a file that is not in the folder, so the comparison below shows any rewriting
  // of the journal.
  const std::string othersJournal = (dir / "IMG_0.jpg") + "\n";
  MakeFile(journal.str(), othersJournal);
  LockHolder other(journal.str());
  const Counts counts = RunPass("IMG", "pic", 1);
  EXPECT_EQ(PassOutcome::busy, counts.outcome);
  EXPECT_EQ(0, counts.renamed);
  EXPECT_EQ(0, counts.failed);
  EXPECT_EQ(std::vector<std::string>{"IMG_1.jpg"}, ListNames(dir.path()));
  EXPECT_EQ(othersJournal, ReadWholeFile(journal.str())) << "the other pass's journal is untouched";

  // Once the lock is gone, the journal file left behind does not hold up the next pass.
  other.Finish();
  EXPECT_EQ(1, RunPass("IMG", "pic", 1).renamed) << "once the other pass has ended";
}

TEST_F(PassTest, JournalOfACopyThatCrashedIsTakenOver) {
  MakeFiles({"IMG_1.jpg"});
  // The line names the file to be renamed, so a count of 1 shows that the old line was dropped.
  // What marks a running pass is the lock, not the existence of the file.
  MakeFile(journal.str(), (dir / "IMG_1.jpg") + "\n");
  LockHolder other(journal.str());
  other.Crash();
  const Counts counts = RunPass("IMG", "pic", 1);
  EXPECT_EQ(1, counts.renamed) << "the crashed copy's lines protect nothing";
  EXPECT_EQ(std::vector<std::string>{"pic_1.jpg"}, ListNames(dir.path()));
  EXPECT_FALSE(Exists(journal.str()));
}

}  // namespace
