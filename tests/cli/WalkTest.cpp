// The walk's folders, in process, where a test can change the tree between
// the walk and a folder's pass as another program could: a folder moved
// away or replaced (by another folder, or by a link to one outside) is no
// longer the folder the walk found, and the run holds nothing for it; the
// folders of one parent come in natural order.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "TestDir.h"
#include "Walk.h"

namespace {

TEST(Walk, FoldersOfOneParentComeInNaturalOrderEachBeforeItsOwn) {
  TestDir dir;
  for (const char* folder : {"a10", "a2", "B", "a2/x", "a2/X1"}) MakeDirectory(dir / folder);
  std::vector<std::string> paths;
  for (const CWalkItem& item : WalkTree(dir.path(), CWalkRule())) {
    std::string path;
    for (const CString& part : item.parts) path += (path.empty() ? "" : "/") + part.str();
    paths.push_back(path);
  }
  EXPECT_EQ((std::vector<std::string>{"", "a2", "a2/x", "a2/X1", "a10", "B"}), paths);
}

TEST(Walk, FolderChangedAfterTheWalkIsNotHeld) {
  TestDir dir;
  TestDir outside;
  for (const char* folder : {"kept", "linked", "moved", "replaced", "replaced/below"}) MakeDirectory(dir / folder);
  const std::vector<CWalkItem> items = WalkTree(dir.path(), CWalkRule());
  ASSERT_EQ(6u, items.size());
  {
    CTreeHolds holds(dir.path());
    for (const CWalkItem& item : items) EXPECT_NE(nullptr, holds.Hold(item)) << item.path.str();
  }

  ASSERT_EQ(0, std::rename((dir / "moved").c_str(), (dir / "elsewhere").c_str()));
  ASSERT_EQ(0, std::rename((dir / "replaced").c_str(), (dir / "old").c_str()));
  MakeDirectory(dir / "replaced");
  MakeDirectory(dir / "replaced/below");
  const bool linked = std::rename((dir / "linked").c_str(), (dir / "was-linked").c_str()) == 0 &&
                      MakeSymlink(outside.path(), dir / "linked");
  const struct {
    const char* path;
    bool held;
  } rows[] = {{"", true},          {"kept", true},       {"linked", false}, {"moved", false},
              {"replaced", false}, {"replaced/below", false}};
  CTreeHolds holds(dir.path());
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    bool found = false;
    for (const CWalkItem& item : items) {
      std::string path;
      for (const CString& part : item.parts) path += (path.empty() ? "" : "/") + part.str();
      if (path != row.path) continue;
      found = true;
      const CHeldFolder* held = holds.Hold(item);
      EXPECT_EQ(row.held, held != nullptr);
      if (held) {
        EXPECT_EQ(item.path.str(), held->Path().str());
      }
    }
    EXPECT_TRUE(found);
  }
  if (linked) std::remove((dir / "linked").c_str());
}

}  // namespace
