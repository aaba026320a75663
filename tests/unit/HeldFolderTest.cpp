// A held folder stays the folder that was opened: Windows refuses to rename
// or remove it while it is held; on POSIX it may move, and every call
// still reaches the entries of the folder that was opened.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "HeldFolder.h"
#include "Platform.h"
#include "TestDir.h"

namespace {

// The folder moved away by its path, as another program would; the
// system's error code, or 0 when it moved.
long MoveByPath(const std::string& from, const std::string& to) {
#ifdef _WIN32
  return MoveFileA(from.c_str(), to.c_str()) ? 0 : static_cast<long>(GetLastError());
#else
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : 1;
#endif
}

}  // namespace

TEST(HeldFolderTest, WorksOnTheFolderItOpenedWhereverThatFolderGoes) {
  TestDir root;
  const std::string folder = root / "folder", moved = root / "moved";
  MakeDirectory(folder);
  MakeFile(folder + kPathSeparator + "a", "a");
  CHeldFolder held;
  ASSERT_EQ(CHeldFolder::Hold::held, held.Open(folder.c_str()));

  const long moveError = MoveByPath(folder, moved);
  if (kWindowsBuild) {
    // Without delete sharing on the held handle: a sharing violation.
    EXPECT_EQ(32, moveError) << "a held folder cannot be renamed";
    EXPECT_EQ(std::vector<std::string>{"a"}, ListNames(folder));
  } else {
    ASSERT_EQ(0, moveError);
    MakeDirectory(folder);  // another folder under the old name
  }
  const std::string& opened = kWindowsBuild ? folder : moved;
  held.Rename((folder + kPathSeparator + "a").c_str(), (folder + kPathSeparator + "b").c_str());
  EXPECT_EQ(std::vector<std::string>{"b"}, ListNames(opened)) << "renamed in the folder that was opened";
  CFileState state;
  EXPECT_TRUE(held.GetState((folder + kPathSeparator + "b").c_str(), state));
  EXPECT_TRUE(held.GetStatus((folder + kPathSeparator + "?").c_str())) << "a pattern, in the folder opened";
  EXPECT_EQ(CFile::Probe::created, held.ProbeNew((folder + kPathSeparator + "c").c_str()));
  EXPECT_EQ(std::vector<std::string>{"b"}, ListNames(opened));
  if (!kWindowsBuild) {
    EXPECT_EQ(std::vector<std::string>{}, ListNames(folder)) << "the folder now under the name is left alone";
  }
  held.Release();
  if (kWindowsBuild) {
    EXPECT_EQ(0, MoveByPath(folder, moved)) << "let go of, it can move again";
  }
}

TEST(HeldFolderTest, TellsAMissingFolderFromAFolder) {
  TestDir root;
  MakeFile(root / "file");
  CHeldFolder held;
  EXPECT_EQ(CHeldFolder::Hold::missing, held.Open((root / "missing").c_str()));
  EXPECT_EQ(CHeldFolder::Hold::missing, held.Open((root / "file").c_str()));
  EXPECT_FALSE(held.IsHeld());
  EXPECT_EQ(CHeldFolder::Hold::held, held.Open(root.path().c_str()));
  EXPECT_FALSE(held.Identity().empty());
}

// A folder below a held one is reached from what is held, never through a
// link, and is held as the other is (Windows: it cannot be renamed); a
// second hold of a folder is the same folder under the same path.
TEST(HeldFolderTest, FolderBelowIsReachedFromTheHeldOneAndNeverThroughALink) {
  TestDir root;
  TestDir outside;
  const std::string sub = root / "sub";
  MakeDirectory(sub);
  MakeFile(root / "file");
  const bool linked = MakeSymlink(outside.path(), root / "link");
  CHeldFolder parent;
  ASSERT_EQ(CHeldFolder::Hold::held, parent.Open(root.path().c_str()));
  CHeldFolder below;
  ASSERT_EQ(CHeldFolder::Hold::held, below.OpenBelow(parent, "sub"));
  EXPECT_EQ(sub, below.Path().str());
  CHeldFolder same;
  ASSERT_EQ(CHeldFolder::Hold::held, same.OpenSame(below));
  EXPECT_EQ(below.Path().str(), same.Path().str());
  EXPECT_EQ(below.Identity(), same.Identity());
  below.Release();
  if (kWindowsBuild) {
    EXPECT_EQ(32, MoveByPath(sub, root / "moved")) << "the second hold holds it too";
  }
  EXPECT_EQ(CHeldFolder::Hold::missing, below.OpenBelow(parent, "file")) << "a file is no folder";
  EXPECT_EQ(CHeldFolder::Hold::missing, below.OpenBelow(parent, "none"));
  if (linked) {
    EXPECT_EQ(CHeldFolder::Hold::missing, below.OpenBelow(parent, "link")) << "a link to a folder is no folder";
  }
  EXPECT_FALSE(below.IsHeld());
}
