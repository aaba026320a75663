// Another user swaps the folder a pass or an undo works in for a symbolic
// link to a folder of ours, in the middle of the run: the user owns the
// folder, in a sticky directory that everyone shares, and exchanges it
// with the link in one step (renameat2 RENAME_EXCHANGE) as the rename under
// way is told. Whatever the run renames afterwards must stay in the folder
// it started in; our own folder behind the link keeps every name.
//
// Runs as root (the other user is uid 65534 through setpriv); everything
// lies inside the test's own temporary folder.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DiskMedium.h"
#include "FolderInvariant.h"
#include "RenameJob.h"
#include "TestDir.h"
#include "history/Undo.h"

namespace {

constexpr uid_t kOtherUser = 65534;

// The shared sticky directory with the other user's folder and link, and
// our own folder, which the link points to and which holds the same names.
class SwappedFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "another user's process needs root to start";
    if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "setpriv is not installed";
    ASSERT_EQ(0, chmod(root.path().c_str(), 0755));
    MakeDirectory(shared);
    ASSERT_EQ(0, chmod(shared.c_str(), 01777));
    MakeDirectory(folder);
    MakeDirectory(ours);
    ASSERT_EQ(0, chmod(ours.c_str(), 0700));
    ASSERT_TRUE(MakeSymlink(ours, link));
    ASSERT_EQ(0, chown(folder.c_str(), kOtherUser, kOtherUser));
    ASSERT_EQ(0, lchown(link.c_str(), kOtherUser, kOtherUser));
    MakeDirectory(temp);
    MakeDirectory(state);
    SetTempDirectory(temp);
    ASSERT_TRUE(SetStateDirectory(state));
  }

  void MakeFiles(const std::string& dir, const std::vector<std::string>& names, const std::string& owner) {
    for (const std::string& name : names) MakeFile(dir + "/" + name, owner + " " + name);
  }

  // The other user's exchange of the folder and the link; once swapped,
  // the folder's path names the link, and the link's path the folder.
  void Swap() {
    const std::string command = "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups " NV_EXCHANGE_PROGRAM
                                " '" + folder + "' '" + link + "'";
    ASSERT_EQ(0, std::system(command.c_str())) << command;
    swapped = true;
  }
  // The folder back under its own path, as root, so that the checks find
  // it where they recorded it.
  void SwapBack() {
    if (!swapped) return;
    ASSERT_EQ(0, std::system((NV_EXCHANGE_PROGRAM " '" + folder + "' '" + link + "'").c_str()));
    swapped = false;
  }

  TempDirectoryRestored restored;
  TestDir root;
  std::string shared = root / "shared";
  std::string folder = shared + "/folder";  // the other user's
  std::string link = shared + "/link";      // the other user's, to ours
  std::string ours = root / "ours";
  std::string temp = root / "temp";
  std::string state = root / "state";
  bool swapped = false;
};

// Swaps the folder as the first rename is told, before it is made.
class SwapAtFirstRename : public CPassObserver {
 public:
  explicit SwapAtFirstRename(std::function<void()> swap) : m_swap(std::move(swap)) {}
  void OnRenaming(const CString&, const CString&) override {
    if (m_done) return;
    m_done = true;
    m_swap();
  }

 private:
  std::function<void()> m_swap;
  bool m_done = false;
};

}  // namespace

TEST_F(SwappedFolderTest, PassRenamesNothingOutsideTheFolderItStartedIn) {
  const std::vector<std::string> names = {"IMG_0.jpg", "IMG_1.jpg", "IMG_2.jpg", "IMG_3.jpg"};
  MakeFiles(folder, names, "theirs");
  MakeFiles(ours, names, "ours");
  const FolderInvariant check(folder, {ours, shared}, {temp, state});
  const FolderInvariant ourCheck(ours);

  CRenameJob job;
  job.SetUp(folder, "IMG", "pic", 0, 1);
  SwapAtFirstRename swapper([this] { Swap(); });
  {
    CDiskMedium disk;
    EXPECT_EQ(PassOutcome::done, job.RunOver(disk, swapper));
  }
  ASSERT_TRUE(swapped) << "the pass told a rename";
  EXPECT_EQ((std::vector<std::string>{"IMG_0.jpg", "IMG_1.jpg", "IMG_2.jpg", "IMG_3.jpg"}), ListNames(ours))
      << "our own folder behind the link keeps its names";
  EXPECT_TRUE(ourCheck.Holds(0, 0));
  SwapBack();
  EXPECT_EQ((std::vector<std::string>{"pic_0.jpg", "pic_1.jpg", "pic_2.jpg", "pic_3.jpg"}), ListNames(folder));
  EXPECT_TRUE(check.Holds(4, 0));
}

TEST_F(SwappedFolderTest, UndoRenamesNothingOutsideTheRecordedFolder) {
  const std::vector<std::string> names = {"IMG_0.jpg", "IMG_1.jpg", "IMG_2.jpg"};
  MakeFiles(folder, names, "theirs");
  {
    CRenameJob job;
    job.SetUp(folder, "IMG", "pic", 0, 1);
    CDiskMedium disk;
    CHistoryWriter history(CHistorySubject{job.m_strDir, job.m_strSearch, job.m_strReplace, job.m_bReplaceAll != 0});
    ASSERT_EQ(PassOutcome::done, job.RunOver(disk, history));
    history.Finish();
  }
  // Our folder holds the names the undo takes the files from.
  MakeFiles(ours, {"pic_0.jpg", "pic_1.jpg", "pic_2.jpg"}, "ours");
  const FolderInvariant check(folder, {ours, shared}, {temp, state});
  const FolderInvariant ourCheck(ours);

  CHistory history;
  ASSERT_TRUE(ReadHistory(history));
  const std::vector<CHistoryEntry> entries = HistoryEntries(history);
  const CStackChoice choice = ChooseFromStack(history, entries, folder, CStackMove::undo);
  ASSERT_NE(nullptr, choice.entry);
  SwapAtFirstRename swapper([this] { Swap(); });
  CHistoryOptions record;
  record.writeFirst = true;
  CStackResult result;
  result = MoveEntry(
      history, *choice.entry, CStackMove::undo, [] { return std::make_unique<CDiskMedium>(); }, swapper, &record);
  ASSERT_TRUE(swapped) << "the undo told a rename";
  EXPECT_EQ((std::vector<std::string>{"pic_0.jpg", "pic_1.jpg", "pic_2.jpg"}), ListNames(ours))
      << "our own folder behind the link keeps its names";
  EXPECT_TRUE(ourCheck.Holds(0, 0));
  SwapBack();
  EXPECT_EQ(names, ListNames(folder));
  EXPECT_TRUE(check.Holds(3, 0));
}
