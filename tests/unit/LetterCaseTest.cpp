// Letter case by whole characters of the names' encoding: ASCII in every
// rule, Unicode's simple mappings in UTF-8, and in code page 932 never a
// byte of a double-byte character (ナ is 83 69: upper-casing its 69 would
// make it オ, 83 49).

#include <gtest/gtest.h>

#include <string>

#include "HexText.h"
#include "replace/LetterCase.h"

namespace {

constexpr LetterCase kUpper = LetterCase::upper;
constexpr LetterCase kLower = LetterCase::lower;
// Title case parts from upper case only where a character has its own title form: in the table
// U+01C6 (C7 86) becomes C7 85 as title but C7 84 as upper, while U+00E9 becomes C3 89 either way.
constexpr LetterCase kTitle = LetterCase::title;

// Each row is one call of InCase. Rows with cut, stray or overlong bytes expect those bytes back
// unchanged while the letters beside them are still mapped: "a", FF, "b" in upper case gives "A",
// FF, "B".
TEST(LetterCaseTest, CaseTable) {
  struct Row {
    const char* what;
    // The rule decides which bytes form one character, so 83 69 is a single kana under cp932, and
    // its 69 is not the letter i.
    CharRule rule;
    LetterCase letterCase;
    // A hex escape takes in every hex digit that follows, so a literal must be split before a
    // letter such as b: "\xFFb" would be one escape, too large for a char. A literal also ends at
    // its first zero byte when it becomes a string here.
    std::string text;
    std::string expected;
  } rows[] = {
      {"bytes: ASCII", CharRule::bytes, kUpper, "abc-XYZ.1", "ABC-XYZ.1"},
      {"bytes: ASCII lower", CharRule::bytes, kLower, "ABC-xyz", "abc-xyz"},
      {"bytes: a Latin-1 byte has no case", CharRule::bytes, kUpper, "\xE4", "\xE4"},
      {"cp932: ナ stays ナ, not オ", CharRule::cp932, kUpper, "\x83\x69", "\x83\x69"},
      {"cp932: ナ in lower case", CharRule::cp932, kLower, "\x83\x69", "\x83\x69"},
      {"cp932: ASCII beside ナ", CharRule::cp932, kUpper, "a\x83\x69z", "A\x83\x69Z"},
      {"cp932: a second byte in A-Z stays", CharRule::cp932, kLower, "\x83\x41\x83\x5A", "\x83\x41\x83\x5A"},
      {"cp932: full-width Ａ stays", CharRule::cp932, kLower, "\x82\x60", "\x82\x60"},
      {"cp932: full-width ａ stays", CharRule::cp932, kUpper, "\x82\x81", "\x82\x81"},
      {"cp932: half-width katakana", CharRule::cp932, kUpper, "\xB1\xB2", "\xB1\xB2"},
      {"cp932: a lead byte at the end", CharRule::cp932, kUpper, "a\x83", "A\x83"},
      {"utf-8: U+00E4", CharRule::utf8, kUpper, "\xC3\xA4", "\xC3\x84"},
      {"utf-8: U+00C4", CharRule::utf8, kLower, "\xC3\x84", "\xC3\xA4"},
      {"utf-8: U+00DF has no simple upper case", CharRule::utf8, kUpper, "\xC3\x9F", "\xC3\x9F"},
      {"utf-8: capital U+1E9E lowers to U+00DF", CharRule::utf8, kLower, "\xE1\xBA\x9E", "\xC3\x9F"},
      {"utf-8: dotless U+0131 to I", CharRule::utf8, kUpper, "\xC4\xB1", "I"},
      {"utf-8: U+0130 to i", CharRule::utf8, kLower, "\xC4\xB0", "i"},
      {"utf-8: micro sign to Greek Μ", CharRule::utf8, kUpper, "\xC2\xB5", "\xCE\x9C"},
      {"utf-8: U+01C6 upper", CharRule::utf8, kUpper, "\xC7\x86", "\xC7\x84"},
      {"utf-8: U+01C6 title", CharRule::utf8, kTitle, "\xC7\x86", "\xC7\x85"},
      {"utf-8: title of an ordinary letter is upper", CharRule::utf8, kTitle, "\xC3\xA9", "\xC3\x89"},
      {"utf-8: U+0100 U+0101 alternate", CharRule::utf8, kUpper, "\xC4\x81\xC4\x80\xC4\x83",
       "\xC4\x80\xC4\x80\xC4\x82"},
      {"utf-8: U+023A to U+2C65 grows a byte", CharRule::utf8, kLower, "\xC8\xBA", "\xE2\xB1\xA5"},
      {"utf-8: full-width ａ", CharRule::utf8, kUpper, "\xEF\xBD\x81", "\xEF\xBC\xA1"},
      {"utf-8: Deseret, four bytes", CharRule::utf8, kLower, "\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},
      {"utf-8: kana have no case", CharRule::utf8, kUpper, "\xE3\x83\x8A", "\xE3\x83\x8A"},
      {"utf-8: U+FB00 has no simple upper case", CharRule::utf8, kUpper, "\xEF\xAC\x80", "\xEF\xAC\x80"},
      {"utf-8: a stray byte", CharRule::utf8, kUpper,
       "a\xFF"
       "b",
       "A\xFF"
       "B"},
      {"utf-8: a cut sequence", CharRule::utf8, kUpper, "a\xC3", "A\xC3"},
      {"utf-8: an overlong form is no letter", CharRule::utf8, kUpper, "\xC1\xA1", "\xC1\xA1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The result can differ in length from the text: C8 BA grows to E2 B1 A5, and C4 B1 shrinks to
    // "I".
    const std::string got = InCase(row.rule, row.letterCase, row.text);
    // Compared as hex, since a lone 83 or FF would be unreadable in a failure message. A mismatch
    // does not stop the loop, so the remaining rows still run.
    EXPECT_EQ(Hex(row.expected), Hex(got));
  }
}

}  // namespace
