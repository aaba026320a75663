// A pass with a filter (the command line's --include, --exclude and
// --hidden) on real folders: it takes exactly the files the filter takes,
// the count that sizes the progress agrees with it, no folder ever takes
// part, and the journal still keeps a renamed file from a second rename.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "MetAgainMedium.h"
#include "DiskMedium.h"
#include "FileFind.h"
#include "FolderInvariant.h"
#include "Journal.h"
#include "CodePageForTests.h"
#include "RenameJob.h"
#include "TargetFiles.h"
#include "TestDir.h"

namespace {

// The hidden answer and the name answer are independent, and a hidden file needs both: with hidden
// false, .IMG_3.jpg stays out of the pass although its name ends in .jpg.
class NameFilter : public CPassFilter {
 public:
  NameFilter(bool hidden, std::function<bool(const std::string&)> takes) : m_hidden(hidden), m_takes(std::move(takes)) {}
  bool TakesHidden() const override { return m_hidden; }
  bool TakesPart(const CString& name) const override { return m_takes(name.str()); }

 private:
  bool m_hidden;
  std::function<bool(const std::string&)> m_takes;
};

// Counts from zero per object, so each row needs a new one for its count to be that of one pass.
class Examined : public CPassObserver {
 public:
  void OnExamined() override { ++count; }
  int count = 0;
};

class PassFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OverrideCodePageForTests(932);
    // Set before JournalPath is asked, since the journal lies in the temporary directory: the path
    // must be the one that the passes use.
    SetTempDirectory(temp.path());
    ASSERT_TRUE(JournalPath(journal));
  }
  // Declared first, so it exists before SetUp changes the temporary directory and is destroyed
  // after both test directories.
  TempDirectoryRestored restored;
  TestDir dir;
  TestDir temp;
  CString journal;
};

TEST_F(PassFilterTest, TakesWhatTheFilterTakesAndNeverAFolder) {
  // The length test also guards the subtraction: for a name under four characters, size() - 4
  // would wrap around and substr would throw. IMG_1.jpg has nine, so the part from index 5 is
  // compared.
  const auto jpg = [](const std::string& name) { return name.size() > 4 && name.substr(name.size() - 4) == ".jpg"; };
  const auto all = [](const std::string&) { return true; };
  const struct {
    const char* name;
    bool hidden;
    std::function<bool(const std::string&)> takes;
    std::vector<std::string> after;
  } rows[] = {
      {"by name", false, jpg, {".IMG_3.jpg", "IMG_2.png", "IMG_dir", "pic_1.jpg"}},
      {"hidden too", true, all, {".pic_3.jpg", "IMG_dir", "pic_1.jpg", "pic_2.png"}},
      {"hidden, by name", true, jpg, {".pic_3.jpg", "IMG_2.png", "IMG_dir", "pic_1.jpg"}},
      {"none", true, [](const std::string&) { return false; }, {".IMG_3.jpg", "IMG_2.png", "IMG_dir", "IMG_1.jpg"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TestDir folder;
    for (const char* name : {"IMG_1.jpg", "IMG_2.png", ".IMG_3.jpg"}) MakeFile(folder / name, name);
    // A leading dot hides a file by convention on Linux only; Windows goes by an attribute.
    MakeHidden(folder / ".IMG_3.jpg");
    // The folder's name holds the search text and the second row's filter takes any name, so only
    // its being a folder keeps it as it is.
    MakeDirectory(folder / "IMG_dir");
    FolderInvariant invariant(folder.path(), {temp.path()}, {journal.str()});
    const NameFilter filter(row.hidden, row.takes);
    const int counted = CountTargetFiles(folder.path(), &filter);

    CRenameJob job;
    job.SetUp(folder.path(), "IMG", "pic", 0, 0);
    COwnMetAgainMedium<CDiskMedium> disk;
    Examined examined;
    EXPECT_EQ(PassOutcome::done, job.RunOver(disk, examined, &filter));
    int32_t renamed = 0, failed = 0;
    job.GetCounts(&renamed, &failed);
    EXPECT_EQ(counted, examined.count) << "the count that sizes the progress is the files examined";
    // Holds because every file here contains IMG and no new name is taken: the rows examine and
    // rename 1, 3, 2 and 0 files.
    EXPECT_EQ(renamed, examined.count);
    std::vector<std::string> after = row.after;
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, ListNames(folder.path()));
    EXPECT_TRUE(invariant.Holds(renamed, failed));
  }
}

TEST_F(PassFilterTest, RenamedFileMetAgainIsPassedOver) {
  // The filter takes the new name too; without the journal a.txt would
  // become aa.txt and then aaa.txt.
  MakeFile(dir / "a.txt", "a");
  FolderInvariant invariant(dir.path(), {temp.path()}, {journal.str()});
  const MetAgain metAgain({"aa.txt"});
  const NameFilter filter(false, [](const std::string& name) { return name[0] == 'a'; });
  CRenameJob job;
  // The last 0 replaces only the first match, so a second rename would turn aa.txt into aaa.txt,
  // not aaaa.txt.
  job.SetUp(dir.path(), "a", "aa", 0, 0);
  COwnMetAgainMedium<CDiskMedium> disk;
  CPassObserver quiet;
  job.RunOver(disk, quiet, &filter);
  int32_t renamed = 0, failed = 0;
  job.GetCounts(&renamed, &failed);
  EXPECT_EQ(1, renamed);
  EXPECT_EQ(std::vector<std::string>{"aa.txt"}, ListNames(dir.path()));
  EXPECT_TRUE(invariant.Holds(renamed, failed));
}

}  // namespace
