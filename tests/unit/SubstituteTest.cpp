/*
 * Checks how a job works out a new name from an old one, without touching the disk. A table runs
 * SubstituteName over whole names, and a second test drives Substitute step by step, watching the
 * position it leaves in s_nLastPos. That position is static, so it outlives a call and is shared
 * between jobs; a name's first step must pass 0 to start afresh, and later steps pass 1 to go on
 * behind the last replacement.
 */
#include <gtest/gtest.h>

#include "CodePageForTests.h"
#include "RenameJob.h"

namespace {

struct Row {
  const char* name;
  const char* search;
  const char* replace;
  int replaceAll;
  const char* file;
  const char* expected;  // nullptr: unchanged
};

const Row kRows[] = {
    {"first only", "IMG", "pic", 0, "IMG_IMG.jpg", "pic_IMG.jpg"},
    {"every occurrence", "IMG", "pic", 1, "IMG_IMG.jpg", "pic_pic.jpg"},
    {"replacement holding the search text", "a", "aa", 1, "ab.txt", "aab.txt"},
    {"removal, every occurrence", "a", "", 1, "a-a-a.txt", "--.txt"},
    {"removal, first only", "a", "", 0, "a-a-a.txt", "-a-a.txt"},
    {"removal never searches behind itself", "ab", "", 1, "aabb.txt", "ab.txt"},
    {"a name that empties", "a", "", 1, "aaa", ""},
    {"match at the very end", "IMG", "pic", 1, "x.IMG", "x.pic"},
    {"second byte is no match, all", "A", "B", 1, "\x83\x41\x41.txt", "\x83\x41\x42.txt"},
    {"second byte is no match, first", "A", "B", 0, "\x83\x41\x41.txt", "\x83\x41\x42.txt"},
    {"only a second byte", "A", "B", 1, "\x83\x41.txt", nullptr},
    {"letter case counts", "img", "pic", 1, "IMG.jpg", nullptr},
    {"search equal to replacement", "IMG", "IMG", 1, "IMG_IMG.jpg", nullptr},
    {"no occurrence", "zzz", "y", 1, "IMG.jpg", nullptr},
    {"empty search never loops", "", "x", 1, "IMG.jpg", nullptr},
    {"lone lead byte at the end", "\x83", "x", 1, "ab\x83", "abx"},
};

TEST(SubstituteTest, NameSubstitutionTable) {
  OverrideCodePageForTests(932);
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    CRenameJob job;
    // The fourth argument is true just when the replacement is empty, which marks the row as a
    // removal.
    job.SetUp("dir", row.search, row.replace, row.replace[0] == '\0', row.replaceAll);
    CString newName;
    const bool changed = job.SubstituteName(row.file, newName);
    EXPECT_EQ(row.expected != nullptr, changed);
    // An unchanged name must still be handed back in newName, not left empty.
    EXPECT_EQ(std::string(row.expected ? row.expected : row.file), newName.str());
  }
}

TEST(SubstituteTest, StepsTrackTheLastPosition) {
  CRenameJob job;
  job.SetUp("dir", "IMG", "pic", 0, 1);
  EXPECT_EQ(CString("pic_IMG.jpg"), job.Substitute("IMG_IMG.jpg", 0));
  EXPECT_EQ(0, CRenameJob::s_nLastPos);
  EXPECT_EQ(CString("pic_pic.jpg"), job.Substitute("pic_IMG.jpg", 1));
  EXPECT_EQ(4, CRenameJob::s_nLastPos);
  // The last match was at 4 and its replacement is 3 long, so the search starts at 7, finds
  // nothing and sets the position to -1.
  EXPECT_EQ(CString("pic_pic.jpg"), job.Substitute("pic_pic.jpg", 1)) << "searches from position 7";
  EXPECT_EQ(-1, CRenameJob::s_nLastPos);

  // A start position at or past the end searches nothing and keeps the position.
  job.SetUp("dir", "IMG", "pic", 0, 1);
  EXPECT_EQ(CString("x.pic"), job.Substitute("x.IMG", 0));
  EXPECT_EQ(2, CRenameJob::s_nLastPos);
  // 2 + 3 = 5 is the length of "x.pic", so there is nothing left to search and the position stays
  // 2, unlike the failed search above.
  EXPECT_EQ(CString("x.pic"), job.Substitute("x.pic", 1));
  EXPECT_EQ(2, CRenameJob::s_nLastPos);

  job.SetUp("dir", "", "x", 0, 1);
  EXPECT_EQ(CString("abc"), job.Substitute("abc", 0));
  EXPECT_EQ(-1, CRenameJob::s_nLastPos);
}

TEST(SubstituteTest, NewJobIsEmptyAndCountsComeBackInOrder) {
  CRenameJob job;
  EXPECT_TRUE(job.m_strDir.IsEmpty());
  EXPECT_TRUE(job.m_strSearch.IsEmpty());
  EXPECT_TRUE(job.m_strReplace.IsEmpty());
  EXPECT_EQ(0, job.m_bNoReplace);
  EXPECT_EQ(0, job.m_bReplaceAll);
  job.m_nRenamed = 3;
  job.m_nFailed = 4;
  job.SetUp("d", "s", "r", 1, 1);
  // Neither start value is an expected count, so an output that GetCounts did not fill would show.
  int32_t renamed = -1, failed = -1;
  job.GetCounts(&renamed, &failed);
  EXPECT_EQ(3, renamed) << "SetUp leaves the counts alone";
  EXPECT_EQ(4, failed);
  EXPECT_EQ(1, job.m_bNoReplace);
}

}  // namespace
