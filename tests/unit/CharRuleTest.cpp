// The rules by which searches tell characters apart, chosen as the command
// line's --name-encoding chooses them.

#include <gtest/gtest.h>

#include <string>

#include "CString.h"
#include "Mbcs.h"
#include "Platform.h"

namespace {

class CharRuleTest : public ::testing::Test {
 protected:
  // The rule is shared by the whole process and outlives a test, so each test hands it back as the
  // system's.
  void TearDown() override { ChooseNameCharset(CharRule::system); }
};

// Find answers with a byte offset, and a match counts only where a character of the rule in force
// begins. In 95 5C 5C code page 932 takes the first 5C as the second byte of a character, so the
// backslash is found at 2; read as bytes it is found at 1. A byte that forms no valid UTF-8
// sequence stands as a character of its own, so a match may begin right behind it.
TEST_F(CharRuleTest, SearchBeginsOnlyWhereTheRulesCharactersBegin) {
  struct Row {
    const char* name;
    CharRule rule;
    const char* text;
    const char* sub;
    int expected;
  } rows[] = {
      // ぁ is E3 81 81 in UTF-8; read as code page 932 its last byte leads
      // a character that swallows the A.
      {"utf-8: after a whole character", CharRule::utf8, "\xE3\x81\x81" "A", "A", 3},
      {"cp932: the same bytes hide the A", CharRule::cp932, "\xE3\x81\x81" "A", "A", -1},
      {"bytes: every position", CharRule::bytes, "\xE3\x81\x81" "A", "A", 3},
      {"utf-8: never inside a character", CharRule::utf8, "\xF0\x9F\x98\x80" "A", "\x98\x80" "A", -1},
      {"bytes: inside a character", CharRule::bytes, "\xF0\x9F\x98\x80" "A", "\x98\x80" "A", 2},
      {"utf-8: a broken sequence is bytes of its own", CharRule::utf8, "\xE3" "A", "A", 1},
      {"utf-8: a sequence cut by the end", CharRule::utf8, "a\xE3\x81", "\x81", 2},
      {"utf-8: an overlong form is no character", CharRule::utf8, "\xC0\x80" "A", "\x80" "A", 1},
      {"utf-8: an encoded surrogate is no character", CharRule::utf8, "\xED\xA0\x80", "\xA0\x80", 1},
      {"cp932: 0x5C as a second byte", CharRule::cp932, "\x95\x5C\\", "\\", 2},
      {"bytes: 0x5C as a second byte", CharRule::bytes, "\x95\x5C\\", "\\", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetCharRule(row.rule);
    EXPECT_EQ(row.expected, CString(row.text).Find(row.sub));
  }
  // The two bytes of é lie at 1 and 2, so the last character of these three bytes starts at 1, not
  // at 2.
  SetCharRule(CharRule::utf8);
  EXPECT_EQ(1, LastCharStart("a\xC3\xA9", 3)) << u8"é ends the text";
}

// LastPartStart gives the offset just behind the last separator, or 0 when there is none. For a
// path that ends in a separator this is the full length, which means an empty last part: "dir" and
// a separator give 4.
TEST_F(CharRuleTest, LastPartOfAPathBeginsBehindAWholeSeparator) {
  // Ended with a zero so that it can be joined to the strings below as text.
  const char sep[] = {kPathSeparator, '\0'};
  struct Row {
    const char* name;
    CharRule rule;
    std::string path;
    // The offset depends on the platform where a 5C byte stands alone: in d/x\y the backslash at 3
    // gives 4 on Windows, while POSIX sees only the slash at 1 and gives 2.
    int expected;
  } rows[] = {
      {"no separator", CharRule::bytes, "name", 0},
      {"behind the last one", CharRule::bytes, std::string("a") + sep + "b" + sep + "name", 4},
      {"a separator at the end", CharRule::bytes, std::string("dir") + sep, 4},
      // 表 is 95 5C: read by code page 932 its second byte is no separator.
      {"cp932: 0x5C as a second byte", CharRule::cp932, "d/\x95\x5C" "x", 2},
      {"bytes: 0x5C as a byte of its own", CharRule::bytes, "d/\x95\x5C" "x", kWindowsBuild ? 4 : 2},
      {"a slash, on Windows too", CharRule::bytes, "d\\x/y", 4},
      {"a backslash, on Windows only", CharRule::bytes, "d/x\\y", kWindowsBuild ? 4 : 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetCharRule(row.rule);
    EXPECT_EQ(row.expected, LastPartStart(row.path.c_str(), static_cast<int>(row.path.size())));
  }
}

// LengthWithoutEndSeparators returns the length that remains once all separators at the end are
// cut, so "a", "b" and two more separators go from 5 bytes to 3. Whether a final 5C is a separator
// needs the rule: looking at the last byte alone would cut a character of code page 932 in half.
TEST_F(CharRuleTest, SeparatorsAtAPathsEndGoWholeAndARootKeepsItsOwn) {
  const std::string sep(1, kPathSeparator);
  struct Row {
    const char* name;
    CharRule rule;
    std::string path;
    // The cut stops at this many bytes, which is how a root keeps its separator. It does not
    // lengthen a shorter path: the empty one stays 0.
    int keep;
    int expected;
  } rows[] = {
      {"none at the end", CharRule::bytes, "a" + sep + "b", 1, 3},
      {"two at the end", CharRule::bytes, "a" + sep + "b" + sep + sep, 1, 3},
      {"only separators: the root's own stays", CharRule::bytes, sep + sep, 1, 1},
      {"empty", CharRule::bytes, "", 1, 0},
      // 表, ソ, 能 and 十 end in 0x5C: no separator where their rule reads them.
      {"cp932: 表 at the end", CharRule::cp932, "d" + sep + "\x95\x5C", 1, 4},
      {"cp932: ソ then a separator", CharRule::cp932, "d" + sep + "\x83\x5C" + sep, 1, 4},
      {"cp932: 能 and 十", CharRule::cp932, "\x94\x5C\x8F\x5C", 1, 4},
      {"bytes: 0x5C a byte of its own", CharRule::bytes, "d" + sep + "\x95\x5C", 1, kWindowsBuild ? 3 : 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetCharRule(row.rule);
    EXPECT_EQ(row.expected, LengthWithoutEndSeparators(row.path.c_str(), static_cast<int>(row.path.size()), row.keep));
  }
}

TEST_F(CharRuleTest, RecordedCharacterSetsGiveTheirRulesUnderAnySystem) {
  // With bytes in force, the named sets below must still give their own rules; only "auto" follows
  // what is chosen.
  SetCharRule(CharRule::bytes);
  EXPECT_EQ(CharRule::cp932, CharRuleOfEncodingName("cp932"));
  EXPECT_EQ(CharRule::utf8, CharRuleOfEncodingName("utf-8"));
  EXPECT_EQ(CharRule::bytes, CharRuleOfEncodingName("bytes"));
  EXPECT_EQ(CharRule::bytes, CharRuleOfEncodingName("auto")) << "the system's, here the chosen bytes";
  EXPECT_NE("auto", ChosenEncodingName()) << "a history names its set";
  SetCharRule(CharRule::cp932);
  // The exact name is pinned on POSIX only; on Windows the system's code page has a part in it, so
  // no fixed name is expected.
  EXPECT_EQ(kWindowsBuild ? ChosenEncodingName() : std::string("cp932"), ChosenEncodingName());
  EXPECT_TRUE(EncodingNamesTheSameHere(ChosenEncodingName()));
  EXPECT_TRUE(EncodingNamesTheSameHere("auto"));
  // A set other than the chosen one makes a difference on Windows, where names are converted by
  // their characters, and none on POSIX.
  EXPECT_EQ(!kWindowsBuild, EncodingNamesTheSameHere("cp1250")) << "POSIX names are bytes under any locale";
}

// Spelling varies between systems, so upper or lower case and a missing hyphen must not matter for
// UTF-8. A set without a rule of its own falls back on bytes, even EUC-JP, which has characters of
// several bytes.
TEST_F(CharRuleTest, CharsetNamesGiveTheirRules) {
  struct Row {
    const char* name;
    CharRule rule;
  } rows[] = {{"UTF-8", CharRule::utf8},       {"utf8", CharRule::utf8},  {"SJIS", CharRule::cp932},
              {"Shift_JIS", CharRule::cp932},  {"CP932", CharRule::cp932}, {"EUC-JP", CharRule::bytes},
              {"ANSI_X3.4-1968", CharRule::bytes}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(static_cast<int>(row.rule), static_cast<int>(CharRuleOfCharset(row.name)));
  }
}

// A history's names in the chosen set: POSIX keeps their bytes, which name
// the same entries under any locale; Windows converts them by their
// characters (the test's Wine: system code page 932), and tells a name
// that has no form in the chosen set.
TEST_F(CharRuleTest, RecordedNamesAreReadInTheChosenCharacterSet) {
  struct Row {
    const char* name;
    CharRule chosen;
    const char* encoding;
    std::string recorded;
    bool converted;  // on Windows
    // The text expected on Windows after the call. Where the conversion fails it equals the
    // recorded bytes: a name that cannot be converted is left as it was, not half changed.
    std::string windows;
  };
  const Row rows[] = {
      {"code page 932 into UTF-8", CharRule::utf8, "cp932", "\x83\x5C\x95\x5C", true, u8"ソ表"},
      {"the system's, unnamed, into UTF-8", CharRule::utf8, "auto", "\x83\x5C", true, u8"ソ"},
      {"code page 1252 into UTF-8", CharRule::utf8, "cp1252", "caf\xE9", true, u8"café"},
      {"UTF-8 stays", CharRule::utf8, "utf-8", u8"한글", true, u8"한글"},
      {"a lone lead byte has no character", CharRule::utf8, "cp932", "a\x83", false, "a\x83"},
      {"UTF-8 into code page 932", CharRule::cp932, "utf-8", u8"ソ", true, "\x83\x5C"},
      {"Korean has no form in code page 932", CharRule::cp932, "utf-8", u8"한", false, u8"한"},
      {"UTF-8 into the window's system code page", CharRule::system, "utf-8", u8"表", true, "\x95\x5C"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ChooseNameCharset(row.chosen);
    // RecodeNameHere changes its argument in place, so it works on a copy and the recorded bytes
    // stay for the comparison.
    std::string text = row.recorded;
    const bool converted = RecodeNameHere(row.encoding, text);
    // POSIX must report success and leave the bytes alone in every row, even for "a" with a lone
    // lead byte, which Windows refuses.
    EXPECT_EQ(kWindowsBuild ? row.converted : true, converted);
    EXPECT_EQ(kWindowsBuild ? row.windows : row.recorded, text);
  }
}

}  // namespace
