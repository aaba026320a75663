// The patterns of --include and --exclude, on names in each character
// rule: whole characters only, in the pattern as in the name.

#include <gtest/gtest.h>

#include <string>

#include "Glob.h"
#include "Mbcs.h"
#include "Platform.h"

namespace {


TEST(Glob, MatchesWholeCharactersOnly) {
  const std::string a = "\x83\x41";        // ア in code page 932: its second byte is 'A'
  const std::string table = "\x95\x5c";    // 表: its second byte is a backslash
  const std::string eAcute = "\xc3\xa9";  // é in UTF-8
  const struct {
    CharRule rule;
    std::string pattern;
    std::string name;
    bool matches;
  } rows[] = {
      {CharRule::bytes, "*.JPG", "IMG_1.JPG", true},
      {CharRule::bytes, "*.JPG", "IMG_1.JPGX", false},
      {CharRule::bytes, "*.JPG", ".JPG", true},
      {CharRule::bytes, "IMG_?.*", "IMG_1.jpg", true},
      {CharRule::bytes, "IMG_?.*", "IMG_12.jpg", false},
      {CharRule::bytes, "*_*_*", "a_b_c", true},
      {CharRule::bytes, "*_*_*", "a_bc", false},
      {CharRule::bytes, "**a", "bba", true},
      {CharRule::bytes, "[a-c]x", "bx", true},
      {CharRule::bytes, "[a-c]x", "dx", false},
      {CharRule::bytes, "[!a-c]x", "dx", true},
      {CharRule::bytes, "[^a-c]x", "ax", false},
      {CharRule::bytes, "[]]", "]", true},
      {CharRule::bytes, "[a-]", "-", true},
      {CharRule::bytes, "[ab", "[ab", true},  // no closing bracket: the "[" stands for itself
      {CharRule::bytes, "\\*", "*", true},
      {CharRule::bytes, "\\*", "a", false},
      {CharRule::bytes, "", "", true},
      {CharRule::bytes, "*", "", true},
      {CharRule::bytes, "?", "", false},
      // By the byte rule ア is two characters, the second an 'A'.
      {CharRule::bytes, "*A", a, true},
      {CharRule::cp932, "*A", a, false},
      {CharRule::cp932, "*A", a + "A", true},
      {CharRule::cp932, "?", a, true},
      {CharRule::cp932, "??", a, false},
      {CharRule::cp932, "[A]*", a, false},
      {CharRule::cp932, "*\\\\", table, false},
      {CharRule::cp932, "*\\\\", table + "\\", true},
      {CharRule::cp932, "*" + table, "x" + table, true},
      {CharRule::cp932, "[\x81\x40-\x83\x96]", a, true},  // a range of double-byte characters
      {CharRule::utf8, "?", eAcute, true},
      {CharRule::utf8, "??", eAcute, false},
      {CharRule::utf8, "*\xa9", eAcute, false},
      {CharRule::utf8, "[\xc3\xa0-\xc3\xbf].txt", eAcute + ".txt", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.pattern) + " against " +
                 ::testing::PrintToString(row.name) + " by rule " + std::to_string(static_cast<int>(row.rule)));
    SetCharRule(row.rule);
    EXPECT_EQ(row.matches, CGlob(row.pattern).Matches(row.name));
  }
  SetCharRule(CharRule::system);
}

// Windows tells names apart without regard to the case of A-Z; so do the
// patterns there. Linux tells them apart, and so do the patterns.
TEST(Glob, LetterCaseAsThePlatformTellsNamesApart) {
  SetCharRule(CharRule::cp932);
  const struct {
    const char* pattern;
    const char* name;
  } rows[] = {{"*.JPG", "a.jpg"}, {"*.jpg", "A.JPG"}, {"[A-C]*", "b"}, {"[!a]", "A"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.pattern) + " against " + row.name);
    EXPECT_EQ(kWindowsBuild, CGlob(row.pattern).Matches(row.name) != (std::string(row.pattern) == "[!a]"));
  }
  // Never folded: the second byte of a double-byte character (83 61 is
  // no letter a, nor is 83 41 an A).
  EXPECT_FALSE(CGlob("*a").Matches("\x83\x41"));
  SetCharRule(CharRule::system);
}

}  // namespace
