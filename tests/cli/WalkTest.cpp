// The walk's folders, in process, where a test can change the tree between
// the walk and a folder's pass as another program could: a folder moved
// away or replaced (by another folder, or by a link to one outside) is no
// longer the folder the walk found, and its pass does not run.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "TestDir.h"
#include "Walk.h"

namespace {

TEST(Walk, FolderChangedAfterTheWalkIsNoLongerItsFolder) {
  TestDir dir;
  TestDir outside;
  for (const char* folder : {"kept", "moved", "replaced", "linked"}) MakeDirectory(dir / folder);
  const std::vector<CWalkItem> items = WalkTree(dir.path(), CWalkRule());
  ASSERT_EQ(5u, items.size());
  for (const CWalkItem& item : items) EXPECT_TRUE(StillTheFolder(item)) << item.path.str();

  ASSERT_EQ(0, std::rename((dir / "moved").c_str(), (dir / "elsewhere").c_str()));
  ASSERT_EQ(0, std::rename((dir / "replaced").c_str(), (dir / "old").c_str()));
  MakeDirectory(dir / "replaced");
  const bool linked = std::rename((dir / "linked").c_str(), (dir / "was-linked").c_str()) == 0 &&
                      MakeSymlink(outside.path(), dir / "linked");
  const struct {
    const char* name;
    bool still;
  } rows[] = {{"kept", true}, {"moved", false}, {"replaced", false}, {"linked", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    if (std::string(row.name) == "linked" && !linked) continue;  // Windows' tests make no links in process
    bool found = false;
    for (const CWalkItem& item : items) {
      if (item.parts.size() != 1 || item.parts[0] != row.name) continue;
      found = true;
      EXPECT_EQ(row.still, StillTheFolder(item));
    }
    EXPECT_TRUE(found);
  }
  if (linked) std::remove((dir / "linked").c_str());
}

}  // namespace
