// The command line's matcher: patterns with groups, searches without regard
// to letter case, --first and --all, refusals before any pass, and the
// promise that a match never begins or ends inside a character.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HexText.h"
#include "Matcher.h"
#include "PatternMatcher.h"

namespace {

constexpr CharRule kBytes = CharRule::bytes;
constexpr CharRule kCp932 = CharRule::cp932;
constexpr CharRule kUtf8 = CharRule::utf8;

struct Mode {
  bool regex;
  bool ignoreCase;
  CharRule rule;
};
constexpr Mode kRegex = {true, false, kBytes};
constexpr Mode kLiteralI = {false, true, kBytes};

// A name's bytes as hex, for messages about names that are no text.

CPatternMatcher::Settings SettingsOf(const Mode& mode) {
  CPatternMatcher::Settings settings;
  settings.regex = mode.regex;
  settings.ignoreCase = mode.ignoreCase;
  settings.rule = mode.rule;
  return settings;
}

// The name after the whole substitution, or the refusal's text.
std::string Substituted(const Mode& mode, const std::string& search, const std::string& replace, bool all,
                        const std::string& name) {
  CPatternMatcher matcher;
  CMatcherRefusal refusal;
  if (!matcher.Compile(search, replace, SettingsOf(mode), refusal)) return "refused: " + refusal.detail;
  CString newName;
  const bool changed = SubstituteMatches(matcher, name, all, newName);
  EXPECT_EQ(newName != CString(name), changed);
  return newName.str();
}

TEST(MatcherTest, SubstitutionTable) {
  struct Row {
    const char* what;
    Mode mode;
    const char* search;
    const char* replace;
    bool all;
    const char* name;
    const char* expected;
  } rows[] = {
      {"a numbered group", kRegex, "^IMG_(\\d+)", "trip_$1", false, "IMG_0001.JPG", "trip_0001.JPG"},
      {"an anchor keeps its place under --all", kRegex, "^a", "X", true, "aaa", "Xaa"},
      {"--first takes the leftmost match only", kRegex, "[0-9]", "#", false, "a1b2", "a#b2"},
      {"--all, left to right", kRegex, "[0-9]", "#", true, "a1b2", "a#b#"},
      {"replaced text is never searched again", kRegex, "a", "aa", true, "aXa", "aaXaa"},
      {"a look-behind sees the name as it was", kRegex, "(?<=a)b", "a", true, "abbab", "aabaa"},
      {"empty matches advance one character", kRegex, "x*", "-", true, "abc", "-a-b-c-"},
      {"an empty match after a match", kRegex, "b*", "-", true, "abc", "-a--c-"},
      {"an empty match with --first", kRegex, "^", "new_", false, "a.txt", "new_a.txt"},
      {"groups swapped", kRegex, "(\\w+)-(\\w+)", "$2-$1", false, "left-right.txt", "right-left.txt"},
      {"a named group", kRegex, "(?<num>\\d+)", "<${num}>", true, "a12b3", "a<12>b<3>"},
      {"named and numbered groups count together", kRegex, "(a)(?<n>b)", "$2${1}", false, "ab", "ba"},
      {"the whole match and a dollar", kRegex, "\\d+", "$$$0", false, "v10", "v$10"},
      {"a group that took no part is empty", kRegex, "a(x)?b", "[$1]", false, "ab", "[]"},
      {"\\d is 0 to 9 only", kRegex, "\\d", "#", true, "1\xEF\xBC\x91", "#\xEF\xBC\x91"},
      {"a match to itself is no change", kRegex, "(a)", "$1", true, "aa", "aa"},
      {"a name that empties", kRegex, ".*", "", false, "abc", ""},
      {"literal: metacharacters are themselves", {false, false, kBytes}, "a.b", "x", true, "axb a.b", "axb x"},
      {"literal -i: every case", kLiteralI, ".jpg", ".jpg", true, "A.JPG.Jpg", "A.jpg.jpg"},
      {"literal -i: a case-only change", kLiteralI, "img", "img", false, "IMG_1.jpg", "img_1.jpg"},
      {"literal -i: '$' is itself", kLiteralI, "a", "$1", false, "A", "$1"},
      {"regex -i", {true, true, kBytes}, "^img_(\\d)", "p$1", false, "Img_7.jpg", "p7.jpg"},
      {"bytes -i folds ASCII only", kLiteralI, "\xE9", "e", false, "\xC9", "\xC9"},
      {"utf-8 -i: simple case folding", {false, true, kUtf8}, "\xCF\x83", "s", true, "\xCE\xA3\xCF\x83", "ss"},
      {"utf-8 -i: no sharp s for ss", {false, true, kUtf8}, "ss", "x", true, "\xC3\x9F", "\xC3\x9F"},
      {"utf-8 -i: full-width letters fold", {false, true, kUtf8}, "\xEF\xBD\x81", "a", false, "\xEF\xBC\xA1", "a"},
      {"cp932 -i: full-width letters do not fold", {false, true, kCp932}, "\x82\x81", "a", false, "\x82\x60",
       "\x82\x60"},
      {"cp932 -i: ASCII letters fold", {false, true, kCp932}, "a", "b", true, "\x83\x41" "A", "\x83\x41" "b"},
      {"cp932: . is one whole character", {true, false, kCp932}, "^.", "#", false, "\x83\x41" "A", "#A"},
      {"cp932: \\ does not match a second byte", {true, false, kCp932}, "\\\\", "/", true, "\x95\x5C\\", "\x95\x5C/"},
      {"cp932: a lead byte at the end is one character", {true, false, kCp932}, ".", "#", true, "A\x83", "##"},
      {"utf-8: . is one whole character", {true, false, kUtf8}, ".", "#", true, "\xF0\x9F\x98\x80" "a", "##"},
      {"utf-8: a stray byte is one character", {true, false, kUtf8}, ".", "#", true, "a\xE3" "b", "###"},
      {"utf-8: around a stray byte", {true, false, kUtf8}, "b$", "B", false, "a\xE3" "b", "a\xE3" "B"},
      {"utf-8: an empty match skips a whole character", {true, false, kUtf8}, "x*", "-", true, "\xE3\x81\x82",
       "-\xE3\x81\x82-"},
      {"a group's bytes across a stray byte", {true, false, kUtf8}, "(a.b)", "[$1]", false, "a\xFF" "b",
       "[a\xFF" "b]"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(std::string(row.expected), Substituted(row.mode, row.search, row.replace, row.all, row.name));
  }
}

TEST(MatcherTest, RefusalTable) {
  using Fault = CMatcherRefusal::Fault;
  struct Row {
    const char* what;
    Mode mode;
    const char* search;
    const char* replace;
    Fault fault;
    const char* detail;
    int groups;
  } rows[] = {
      {"a pattern that does not compile", kRegex, "IMG_(", "x", Fault::patternNotValid,
       "end pattern with unmatched parenthesis", 0},
      {"a group beyond the pattern's", kRegex, "(a)(b)", "$3", Fault::groupBeyond, "3", 2},
      {"a group of a pattern without groups", kRegex, "ab", "x$1", Fault::groupBeyond, "1", 0},
      {"a number in braces", kRegex, "(a)", "${12}", Fault::groupBeyond, "12", 1},
      {"a missing name", kRegex, "(?<a>x)", "${b}", Fault::groupName, "b", 1},
      {"an empty name", kRegex, "(?<a>x)", "${}", Fault::groupName, "", 1},
      {"a name across a second byte 0x7D", {true, false, kCp932}, "(?<a>x)", "${\x83\x7D}", Fault::groupName,
       "\x83\x7D", 1},
      {"an unclosed brace", kRegex, "(a)", "${1", Fault::unclosedBrace, "", 1},
      {"a brace closed only by a second byte", {true, false, kCp932}, "(a)", "${\x83}", Fault::unclosedBrace, "", 1},
      {"a dollar before nothing", kRegex, "a", "cost$", Fault::strayDollar, "", 0},
      {"a dollar before a letter", kRegex, "a", "$x", Fault::strayDollar, "", 0},
      {"a search text that is no UTF-8", {true, false, kUtf8}, "a\xE3", "x", Fault::searchNotValid, "", 0},
      {"a replacement that is no UTF-8", {false, true, kUtf8}, "a", "\xFF", Fault::replacementNotValid, "", 0},
      {"a cut code page 932 text", {false, true, kCp932}, "a\x83", "x", Fault::searchNotValid, "", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    CPatternMatcher matcher;
    CMatcherRefusal refusal;
    ASSERT_FALSE(matcher.Compile(row.search, row.replace, SettingsOf(row.mode), refusal));
    EXPECT_EQ(static_cast<int>(row.fault), static_cast<int>(refusal.fault));
    EXPECT_EQ(std::string(row.detail), refusal.detail);
    if (row.fault == Fault::groupBeyond) {
      EXPECT_EQ(row.groups, refusal.groups);
    }
  }
}

// Code page 932 double-byte characters whose second byte is `trail`, an ASCII
// byte: all leads 0x81 to 0x9F and 0xE0 to 0xFC, assigned or not.
std::vector<std::string> DoubleByteCharacters(char trail) {
  std::vector<std::string> characters;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (lead > 0x9F && lead < 0xE0) continue;
    characters.push_back(std::string(1, static_cast<char>(lead)) + trail);
  }
  return characters;
}

// Every double-byte character of code page 932 whose second byte is ASCII,
// against patterns made of that ASCII character: the character itself, a
// class of it, the other letter case with -i, and an empty match before it.
// Only the ASCII character standing alone is ever taken, and the
// double-byte character stays whole. Beyond the second bytes 0x40 to 0x7E
// of the code page's characters, also every other ASCII byte after a lead
// byte, as a Linux name may hold it: the names' rule takes the two bytes
// for one character there too.
TEST(MatcherTest, Cp932SecondBytesAreNeverMatched) {
  for (int trail = 0x01; trail <= 0x7F; ++trail) {
    const char c = static_cast<char>(trail);
    const std::string self(1, c);
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    const std::string other(1, letter ? static_cast<char>(c ^ 0x20) : c);
    const bool word = letter || (c >= '0' && c <= '9') || c == '_';
    const std::string escaped = word ? self : "\\" + self;
    const struct {
      const char* what;
      Mode mode;
      std::string pattern;
      bool empty;  // the pattern also matches nothing at every place
    } patterns[] = {
        {"literal", {false, false, kCp932}, self, false},
        {"literal, other case, -i", {false, true, kCp932}, other, false},
        {"escaped", {true, false, kCp932}, escaped, false},
        {"class", {true, false, kCp932}, "[" + escaped + "]", false},
        {"class, other case, -i", {true, true, kCp932}, "[" + (word ? other : escaped) + "]", false},
        {"class, any number", {true, false, kCp932}, "[" + escaped + "]*", true},
    };
    for (const auto& pattern : patterns) {
      CPatternMatcher matcher;
      CMatcherRefusal refusal;
      ASSERT_TRUE(matcher.Compile(pattern.pattern, "#", SettingsOf(pattern.mode), refusal))
          << pattern.pattern << ": " << refusal.detail;
      for (const std::string& character : DoubleByteCharacters(c)) {
        const struct {
          std::string name;
          std::string expected;
        } cases[] = {
            {character, pattern.empty ? "#" + character + "#" : character},
            {character + self, pattern.empty ? "#" + character + "##" : character + "#"},
            {self + character, pattern.empty ? "##" + character + "#" : "#" + character},
            {character + character, pattern.empty ? "#" + character + "#" + character + "#" : character + character},
        };
        for (const auto& row : cases) {
          CString newName;
          SubstituteMatches(matcher, row.name, true, newName);
          if (newName.str() != row.expected) {
            ADD_FAILURE() << pattern.what << " '" << pattern.pattern << "' on " << Hex(row.name) << ": expected "
                          << Hex(row.expected) << ", got " << Hex(newName.str());
            return;
          }
        }
      }
    }
  }
}

// UTF-8 characters stay whole: `.` takes each as one, and an empty match
// steps over all of it. Every character of the Basic Multilingual Plane,
// and beyond it every 61st, so that every lead and second byte comes.
TEST(MatcherTest, Utf8CharactersAreNeverSplit) {
  CPatternMatcher dot, empty;
  CMatcherRefusal refusal;
  const CPatternMatcher::Settings utf8 = SettingsOf({true, false, kUtf8});
  ASSERT_TRUE(dot.Compile(".", "#", utf8, refusal)) << refusal.detail;
  ASSERT_TRUE(empty.Compile("x*", "#", utf8, refusal)) << refusal.detail;
  for (unsigned code = 0x80; code <= 0x10FFFF; code += code < 0x10000 ? 1 : 61) {
    if (code >= 0xD800 && code <= 0xDFFF) continue;
    std::string character;
    if (code < 0x800) {
      character = {static_cast<char>(0xC0 | (code >> 6)), static_cast<char>(0x80 | (code & 0x3F))};
    } else if (code < 0x10000) {
      character = {static_cast<char>(0xE0 | (code >> 12)), static_cast<char>(0x80 | ((code >> 6) & 0x3F)),
                   static_cast<char>(0x80 | (code & 0x3F))};
    } else {
      character = {static_cast<char>(0xF0 | (code >> 18)), static_cast<char>(0x80 | ((code >> 12) & 0x3F)),
                   static_cast<char>(0x80 | ((code >> 6) & 0x3F)), static_cast<char>(0x80 | (code & 0x3F))};
    }
    CString byDot, byEmpty;
    SubstituteMatches(dot, character + "a", true, byDot);
    SubstituteMatches(empty, character, true, byEmpty);
    if (byDot.str() != "##" || byEmpty.str() != "#" + character + "#") {
      ADD_FAILURE() << "U+" << std::hex << code << ": '.' gave " << Hex(byDot.str()) << ", an empty match "
                    << Hex(byEmpty.str());
      return;
    }
  }
  // A byte of 0x80 or above that begins no sequence stands alone, also
  // before an ASCII byte that a lead would otherwise take along.
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    const std::string name = std::string("a") + static_cast<char>(byte) + "b";
    CString byDot;
    SubstituteMatches(dot, name, true, byDot);
    EXPECT_EQ("###", byDot.str()) << Hex(name);
  }
}

}  // namespace
