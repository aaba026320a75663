/*
 * Checks string searching, editing and joining where code page 932 makes bytes and characters
 * differ. The fixture sets that code page before each test, so results do not depend on the
 * machine's own. Positions and lengths are in bytes, but a match may only begin where a character
 * begins.
 */
#include <gtest/gtest.h>

#include "CString.h"
#include "CodePageForTests.h"
#include "Mbcs.h"

namespace {

class StringTest : public ::testing::Test {
 protected:
  // The rules below are those of code page 932 in both builds.
  void SetUp() override { OverrideCodePageForTests(932); }
};

TEST_F(StringTest, FindMatchesOnlyWhereACharacterBegins) {
  struct Row {
    const char* name;
    const char* text;
    const char* sub;
    int start;
    int expected;
  } rows[] = {
      {"plain", "IMG_IMG.jpg", "IMG", 0, 0},
      {"from a start", "IMG_IMG.jpg", "IMG", 1, 4},
      {"letter case counts", "IMG.jpg", "img", 0, -1},
      {"second byte of a double-byte character", "\x83\x41\x41.txt", "A", 0, 2},
      {"only the second byte", "\x83\x41.txt", "A", 0, -1},
      {"0x5C as a second byte is no backslash", "\x95\x5C\\", "\\", 0, 2},
      {"too close to the end", "abc", "bcd", 0, -1},
      {"start past the end", "abc", "c", 5, -1},
      {"empty sub is never found", "abc", "", 0, -1},
      {"lone lead byte at the end", "ab\x83", "\x83", 0, 2},
      {"lone lead byte never overruns", "a\x83", "b", 0, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.expected, CString(row.text).Find(row.sub, row.start));
  }
}

TEST_F(StringTest, EditsAndJoins) {
  CString s("IMG_IMG.jpg");
  // Delete and Insert return the new length: 11 bytes less 3 is 8.
  EXPECT_EQ(8, s.Delete(0, 3));
  EXPECT_EQ(CString("_IMG.jpg"), s);
  EXPECT_EQ(11, s.Insert(0, "pic"));
  EXPECT_EQ(CString("pic_IMG.jpg"), s);
  EXPECT_EQ(11, s.Delete(20, 3)) << "past the end changes nothing";
  EXPECT_EQ(CString("dir/pic_IMG.jpg"), CString("dir") + '/' + s);
  EXPECT_NE(CString("A"), CString("a"));
  // A null pointer makes an empty string.
  EXPECT_TRUE(CString(nullptr).IsEmpty());

  CString formatted;
  formatted.Format("%-5s|%5u", "ab", 3u);
  EXPECT_EQ(CString("ab   |    3"), formatted);
}

TEST_F(StringTest, LastCharStartSkipsSecondBytes) {
  EXPECT_EQ(-1, LastCharStart("", 0));
  EXPECT_EQ(2, LastCharStart("ab\\", 3));
  // The last two bytes are one character, so it starts at 1; the 5C at 2 must not pass for a
  // trailing backslash.
  EXPECT_EQ(1, LastCharStart("a\x95\x5C", 3)) << "表 ends the text";
}

}  // namespace
