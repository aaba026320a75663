// The replacement's full syntax: each variable, brace and case escape
// expanded for a file, the refusals before any pass with where they are,
// and the per-file failures (no EXIF date, a path separator), in every
// names' rule, so that a second byte of code page 932 is never taken for
// a brace, a backslash or a letter.

#include <gtest/gtest.h>

#include <string>

#include "HexText.h"
#include "PatternMatcher.h"
#include "Platform.h"
#include "replace/Replacement.h"

namespace {

// Short names for the three ways of splitting a name into characters, so that the table rows stay
// readable.
constexpr CharRule kBytes = CharRule::bytes;
constexpr CharRule kCp932 = CharRule::cp932;
constexpr CharRule kUtf8 = CharRule::utf8;

// Every call builds a new set, so a test can change one fact without touching the rows that use
// the plain ones.
CFileFacts Facts() {
  CFileFacts facts;
  facts.number = 7;
  facts.parent = "Trip";
  // Month, day and time are single digits, so lost zero padding would show: %m-%d must give 03-05.
  // The year is a leap year, which makes 5 March day 31 + 29 + 5 = 65.
  facts.modified = {2024, 3, 5, 6, 7, 8};
  // Differs from the modification time in every field, so a variable that read the wrong date
  // would give another text.
  facts.exif = CDateTime{2023, 12, 31, 23, 59, 58};
  return facts;
}

// Holds a new name or a fixed text for a refusal or failure, so one comparison serves both kinds
// of row. The printed form adds the bytes in hex, since code page 932 text and stray bytes may not
// show in a test log.
struct Outcome {
  std::string name;  // the new name, or what refused or failed it
  friend bool operator==(const Outcome& a, const Outcome& b) { return a.name == b.name; }
  friend std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    return out << o.name << " [" << Hex(o.name) << "]";
  }
};

// The whole new name of `name` through a pattern and the full syntax.
Outcome NewNameOf(CharRule rule, const std::string& pattern, const std::string& replacement, const std::string& name,
                  const CFileFacts& facts, bool all = false) {
  // The pattern is compiled first because Parse checks $1 and ${name} against the groups the
  // matcher found. Both get the same rule, so they split characters alike.
  CPatternMatcher matcher;
  CMatcherRefusal matcherRefusal;
  CPatternMatcher::Settings settings;
  settings.regex = true;
  settings.rule = rule;
  // No row expects this text or the "refused" below, so a row whose pattern or replacement is not
  // accepted fails instead of passing unnoticed.
  if (!matcher.Compile(pattern, "", settings, matcherRefusal)) return {"pattern refused"};
  CReplacement parsed;
  CReplacementRefusal refusal;
  if (!parsed.Parse(replacement, rule, CReplacement::Syntax::full, matcher.Groups(), refusal)) return {"refused"};
  CString newName;
  NameFault fault = NameFault::none;
  // A false result is a fault of this one file. With a path separator the computed name must
  // differ from the old one; with a missing EXIF date newName must still equal it.
  if (!parsed.NewName(matcher, name, all, facts, newName, fault)) {
    // The name computed stays for telling only where it holds a separator.
    EXPECT_EQ(fault == NameFault::pathSeparator, newName != CString(name)) << newName.str();
    return {fault == NameFault::noExifDate ? "failed: no EXIF date" : "failed: path separator"};
  }
  return {newName.str()};
}

TEST(ReplacementTest, ExpansionTable) {
  const CFileFacts facts = Facts();
  CFileFacts noExif = Facts();
  // Takes the date away altogether, unlike badExif, which has one that cannot exist.
  noExif.exif.reset();
  CFileFacts badExif = Facts();
  // 2023 is no leap year, so 29 February is present but invalid and must fail the file just as a
  // missing date does.
  badExif.exif = CDateTime{2023, 2, 29, 0, 0, 0};
  CFileFacts big = Facts();
  // Five digits against {n:3}: the width is a minimum, so the result is 12345 and nothing is cut
  // off.
  big.number = 12345;
  CFileFacts negative = Facts();
  // The width counts digits and not the sign: -3 through {n:3} becomes -003.
  negative.number = -3;
  const std::string separatorFailure = "failed: path separator";
  // Only the matched part of a name is replaced. The pattern IMG with {ext} on IMG.JPG puts .JPG
  // where IMG was and keeps the .JPG behind it, hence .JPG.JPG; patterns such as ^.*$ replace the
  // whole name.
  struct Row {
    const char* what;
    // Decides what counts as one character. In code page 932 the bytes 83 69 are one character
    // whose second byte equals the letter i; changing case byte by byte would make it 83 49, a
    // different character.
    CharRule rule;
    const char* pattern;
    // Backslashes are doubled for C++, so "\\U" reaches Parse as \U. As a worked case,
    // $$$2$1${1}$0 with the groups a and b gives $, b, a, a, ab, together $baaab.
    const char* replacement;
    // Some literals are split after a hex escape because C++ takes every hex digit that follows
    // into the escape: "\x60" directly before an A would be read as \x60A.
    const char* name;
    // A reference, so the fact sets must be declared before the table and outlive it.
    const CFileFacts& facts;
    // A std::string because one row picks its result by platform: a backslash is a separator on
    // Windows, so the file fails there, while elsewhere a\b is an ordinary name.
    std::string expected;
    bool all;
  } rows[] = {
      {"the counter", kBytes, "^(.*)\\.jpg$", "pic_{n}.jpg", "a.jpg", facts, "pic_7.jpg", false},
      {"the counter zero-padded", kBytes, "^.*$", "{n:3}_$0", "a.jpg", facts, "007_a.jpg", false},
      {"a counter wider than W keeps its digits", kBytes, "^.*$", "{n:3}", "a", big, "12345", false},
      {"a counter below zero keeps its sign before the zeros", kBytes, "^.*$", "{n:3}", "a", negative, "-003", false},
      {"base and ext at the last dot", kBytes, "^.*$", "{base}|{ext}", "x.tar.gz", facts, "x.tar|.gz", false},
      {"a leading dot is no extension's", kBytes, "^.*$", "{base}|{ext}", ".bashrc", facts, ".bashrc|", false},
      {"a name without a dot", kBytes, "^.*$", "{base}|{ext}", "README", facts, "README|", false},
      {"a name ending in its dot", kBytes, "^.*$", "{base}|{ext}", "a.", facts, "a|.", false},
      {"base and ext of the whole name, not of the match", kBytes, "IMG", "{ext}", "IMG.JPG", facts, ".JPG.JPG", false},
      {"the folder's name", kBytes, "^", "{parent}_", "a.jpg", facts, "Trip_a.jpg", false},
      {"the modification time", kBytes, "^.*$", "{mtime:%Y-%m-%d_%H%M%S}", "a", facts, "2024-03-05_060708", false},
      {"two-digit year, day of a leap year, a percent", kBytes, "^.*$", "{mtime:%y%j%%}", "a", facts, "24065%", false},
      {"the EXIF date", kBytes, "^(.*)(\\.jpg)$", "{exif:%Y%m%d_%H%M%S}$2", "p.jpg", facts, "20231231_235958.jpg",
       false},
      {"the EXIF date's day of the year", kBytes, "^.*$", "{exif:%j}", "p", facts, "365", false},
      {"a file without an EXIF date fails", kBytes, "^.*$", "{exif:%Y}", "p.jpg", noExif, "failed: no EXIF date",
       false},
      {"an impossible EXIF date is none", kBytes, "^.*$", "{exif:%Y}", "p.jpg", badExif, "failed: no EXIF date", false},
      {"no EXIF date asked, none needed", kBytes, "^.*$", "{n}", "p.jpg", noExif, "7", false},
      {"no match, no EXIF date needed", kBytes, "^x", "{exif:%Y}", "p.jpg", noExif, "p.jpg", false},
      {"braces", kBytes, "^.*$", "{{n}}-}}{{", "a", facts, "{n}-}{", false},
      {"upper and lower case to \\E", kBytes, "^(\\w+)\\.(\\w+)$", "\\U$1\\E.\\L$2", "Img.JPG", facts, "IMG.jpg",
       false},
      {"\\U to the end, over variables and text", kBytes, "^.*$", "\\U{parent}-$0", "a.jpg", facts, "TRIP-A.JPG",
       false},
      {"\\L after \\U switches", kBytes, "^.*$", "\\Uab\\Lcd$0", "XY", facts, "ABcdxy", false},
      {"\\u the next character", kBytes, "^.*$", "\\u$0", "abc", facts, "Abc", false},
      {"\\l the next character", kBytes, "^.*$", "\\l$0", "ABC", facts, "aBC", false},
      {"\\u before \\L", kBytes, "^.*$", "\\u\\L$0", "hELLO", facts, "Hello", false},
      {"\\L before \\u", kBytes, "^.*$", "\\L\\u$0", "hELLO", facts, "Hello", false},
      {"\\u passes over an empty group", kBytes, "^(x)?(.*)$", "\\u$1$2", "abc", facts, "Abc", false},
      {"case is the match's own under --all", kBytes, "[a-z]+", "\\u$0", "ab.cd", facts, "Ab.Cd", true},
      {"\\U of digits changes nothing", kBytes, "^.*$", "\\U{n:2}$0", "x", facts, "07X", false},
      {"dollars and groups as before", kBytes, "^(a)(b)$", "$$$2$1${1}$0", "ab", facts, "$baaab", false},
      {"a backslash", kBytes, "^", "a\\\\", "b", facts, kWindowsBuild ? separatorFailure : "a\\b", false},
      {"a slash in the new name fails the file", kBytes, "^", "sub/", "a", facts, separatorFailure, false},
      {"a slash from a date's FORMAT fails the file", kBytes, "^", "{mtime:%Y/}", "a", facts, separatorFailure, false},
      {"cp932: \\U leaves a double-byte character whole", kCp932, "^.*$", "\\U$0", "\x83\x69i.txt", facts,
       "\x83\x69I.TXT", false},
      {"cp932: \\L leaves ナ whole", kCp932, "^.*$", "\\L$0", "\x83\x69I", facts, "\x83\x69i", false},
      {"cp932: full-width letters stay", kCp932, "^.*$", "\\L$0",
       "\x82\x60"
       "A",
       facts,
       "\x82\x60"
       "a",
       false},
      {"cp932: half-width katakana stay", kCp932, "^.*$", "\\U$0",
       "\xB1"
       "a",
       facts,
       "\xB1"
       "A",
       false},
      {"cp932: second bytes 7B, 7D, 5C are no brace or backslash", kCp932, "^", "\x83\x7B\x83\x7D\x95\x5C_", "a", facts,
       "\x83\x7B\x83\x7D\x95\x5C_a", false},
      {"cp932: 表 holds no separator", kCp932, "^", "\x95\x5C", "a", facts,
       "\x95\x5C"
       "a",
       false},
      {"cp932: the last dot by characters", kCp932, "^.*$", "{base}|{ext}", "\x83\x69.a.b", facts, "\x83\x69.a|.b",
       false},
      {"utf-8: upper case by Unicode", kUtf8, "^.*$", "\\U$0",
       "stra\xC3\x9F"
       "e \xC3\xA4",
       facts,
       "STRA\xC3\x9F"
       "E \xC3\x84",
       false},
      {"utf-8: lower case of sigma is simple", kUtf8, "^.*$", "\\L$0", "\xCE\xA3\xCE\x91\xCE\xA3", facts,
       "\xCF\x83\xCE\xB1\xCF\x83", false},
      {"utf-8: \\u takes the title case", kUtf8, "^.*$", "\\u$0",
       "\xC7\x86"
       "emal",
       facts,
       "\xC7\x85"
       "emal",
       false},
      {"utf-8: a character changes its length", kUtf8, "^.*$", "\\L$0", "\xC8\xBA", facts, "\xE2\xB1\xA5", false},
      {"utf-8: a stray byte stays", kUtf8, "^.*$", "\\U$0",
       "a\xFF"
       "b",
       facts,
       "A\xFF"
       "B",
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(Outcome{row.expected}, NewNameOf(row.rule, row.pattern, row.replacement, row.name, row.facts, row.all));
  }
}

// Each text must be refused by Parse itself, before any file name is involved. A row checks the
// kind of fault, its place counted in two ways, and the piece of text the refusal quotes.
TEST(ReplacementTest, RefusalTable) {
  using Fault = CReplacementRefusal::Fault;
  struct Row {
    const char* what;
    // The rule can change the fault itself: in {n\x83} the lead byte 83 takes the closing brace as
    // its second byte, so under code page 932 the variable is never closed.
    CharRule rule;
    const char* replacement;
    Fault fault;
    // Byte offset from zero. Faults in a variable's name or width point at its opening brace,
    // those in a FORMAT at the directive: in x{mtime:%Y%B} the brace is at 1 but %B at 10.
    int position;
    // The same place counted in characters. Two three-byte UTF-8 characters and a percent come
    // before {q} in the last row, so it lies at byte 7 but character 3.
    int character;
    // The offending text alone, such as the width 33 or the directive %B; empty where there is
    // nothing to quote, as for a stray brace.
    const char* detail;
  } rows[] = {
      {"an unknown variable", kBytes, "pic_{nr}.jpg", Fault::unknownVariable, 4, 4, "nr"},
      {"a variable's name in another case", kBytes, "{N}", Fault::unknownVariable, 0, 0, "N"},
      {"a variable that takes no argument", kBytes, "{base:x}", Fault::unknownVariable, 0, 0, "base:x"},
      {"an empty variable", kBytes, "a{}", Fault::unknownVariable, 1, 1, ""},
      {"a width of zero", kBytes, "{n:0}", Fault::badWidth, 0, 0, "0"},
      {"a width that is no number", kBytes, "{n:x}", Fault::badWidth, 0, 0, "x"},
      {"a width too wide", kBytes, "{n:33}", Fault::badWidth, 0, 0, "33"},
      {"an empty width", kBytes, "{n:}", Fault::badWidth, 0, 0, ""},
      {"a directive not taken", kBytes, "x{mtime:%Y%B}", Fault::badFormat, 10, 10, "%B"},
      {"strftime's own %c is not taken", kBytes, "{exif:%c}", Fault::badFormat, 6, 6, "%c"},
      {"a percent at the end", kBytes, "{mtime:%Y%}", Fault::badFormat, 9, 9, "%"},
      {"a brace inside FORMAT", kBytes, "{mtime:%Y{}", Fault::badFormat, 9, 9, "{"},
      {"no FORMAT", kBytes, "{mtime}", Fault::noFormat, 0, 0, ""},
      {"an empty FORMAT", kBytes, "a{exif:}", Fault::noFormat, 1, 1, ""},
      {"an unclosed brace", kBytes, "a{n", Fault::unclosedBrace, 1, 1, ""},
      {"a closing brace alone", kBytes, "a}b", Fault::strayBrace, 1, 1, ""},
      {"an unknown escape", kBytes, "a\\x", Fault::badEscape, 1, 1, "x"},
      {"a backslash at the end", kBytes, "a\\", Fault::badEscape, 1, 1, ""},
      {"\\t is no escape here", kBytes, "\\t", Fault::badEscape, 0, 0, "t"},
      {"a dollar before a letter", kBytes, "$x", Fault::strayDollar, 0, 0, ""},
      {"a group beyond the pattern's", kBytes, "a$2", Fault::groupBeyond, 1, 1, "2"},
      {"a group name the pattern has not", kBytes, "${nope}", Fault::groupName, 0, 0, "nope"},
      {"an unclosed group brace", kBytes, "${1", Fault::unclosedBrace, 0, 0, ""},
      {"cp932: the position in characters", kCp932, "\x83\x41{x}", Fault::unknownVariable, 2, 1, "x"},
      {"cp932: a brace closed only by a second byte", kCp932, "{n\x83}", Fault::unclosedBrace, 0, 0, ""},
      {"cp932: an escape of a double-byte character", kCp932, "\\\x83\x69", Fault::badEscape, 0, 0, "\x83\x69"},
      {"utf-8: the position in characters", kUtf8, "\xE3\x81\x82\xE3\x81\x82%{q}", Fault::unknownVariable, 7, 3, "q"},
  };
  // Stands in for a compiled pattern with a single group named g, so $2 lies beyond its groups and
  // ${nope} names none of them.
  CPatternGroups oneGroup;
  oneGroup.count = 1;
  // -1 stands for a name the pattern does not have.
  oneGroup.byName = [](const std::string& name) { return name == "g" ? 1 : -1; };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    CReplacement parsed;
    CReplacementRefusal refusal;
    // The refusal's fields are compared only after a refusal, so a row that parses by mistake ends
    // the test here.
    ASSERT_FALSE(parsed.Parse(row.replacement, row.rule, CReplacement::Syntax::full, oneGroup, refusal));
    // Compared as integers, so a mismatch prints as plain numbers.
    EXPECT_EQ(static_cast<int>(row.fault), static_cast<int>(refusal.fault));
    EXPECT_EQ(row.position, refusal.position);
    EXPECT_EQ(row.character, refusal.character);
    EXPECT_EQ(std::string(row.detail), refusal.detail);
  }
}

// The syntax of a pattern's replacement before the variables: only '$'
// forms; braces and backslashes are themselves, as they have been.
TEST(ReplacementTest, GroupsSyntaxTakesBracesAndBackslashesAsThemselves) {
  CPatternGroups oneGroup;
  oneGroup.count = 1;
  CReplacement parsed;
  CReplacementRefusal refusal;
  // The full syntax would refuse this text for its unknown variable {x} and its unknown escape \q;
  // here only $1 has a meaning.
  ASSERT_TRUE(parsed.Parse("{x}\\q}{n}$1", kBytes, CReplacement::Syntax::groups, oneGroup, refusal));
  CNameMatch match;
  match.start = 0;
  match.end = 2;
  // Index 0 is the whole match and index 1 the first group. Ends are exclusive, so {1, 2} is the b
  // of "ab", which is what $1 puts at the end of the result.
  match.groups = {{0, 2}, {1, 2}};
  std::string out;
  NameFault fault = NameFault::none;
  ASSERT_TRUE(parsed.Expand("ab", match, CFileFacts(), out, fault));
  EXPECT_EQ("{x}\\q}{n}b", out);
  // The {n} was kept as text, so no counter is asked for.
  EXPECT_FALSE(parsed.UsesNumber());
}

// The answers depend on the parsed text alone, before any file is known. The escaped {{exif}} is
// plain text and must not count as a use of the EXIF date.
TEST(ReplacementTest, SaysWhatItUses) {
  struct Row {
    const char* replacement;
    bool number, parent, modified, exif;
  } rows[] = {
      {"plain", false, false, false, false},
      {"{n:2}{{exif}}", true, false, false, false},
      {"{parent}{mtime:%Y}", false, true, true, false},
      {"\\U{exif:%Y}", false, false, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.replacement);
    CReplacement parsed;
    CReplacementRefusal refusal;
    // Empty groups are enough because no row refers to one.
    ASSERT_TRUE(parsed.Parse(row.replacement, kBytes, CReplacement::Syntax::full, CPatternGroups(), refusal));
    EXPECT_EQ(row.number, parsed.UsesNumber());
    EXPECT_EQ(row.parent, parsed.UsesParent());
    EXPECT_EQ(row.modified, parsed.UsesModified());
    EXPECT_EQ(row.exif, parsed.UsesExif());
  }
}

// Covers the edges of the calendar: 2000 is a leap year and 1900 is not, a second of 60 and the
// year 0 are accepted, while hour 24, month 0 and the year 10000 are not.
TEST(ReplacementTest, DatesAndDaysOfTheYear) {
  struct Row {
    CDateTime time;
    bool valid;
    // Compared only for valid dates; the 0 in the other rows is a filler. 29 February 2000 is day
    // 31 + 29 = 60.
    int dayOfYear;
  } rows[] = {
      {{2024, 12, 31, 23, 59, 60}, true, 366}, {{2023, 12, 31, 0, 0, 0}, true, 365}, {{2000, 2, 29, 0, 0, 0}, true, 60},
      {{1900, 2, 29, 0, 0, 0}, false, 0},      {{2023, 4, 31, 0, 0, 0}, false, 0},   {{2023, 0, 1, 0, 0, 0}, false, 0},
      {{2023, 1, 1, 24, 0, 0}, false, 0},      {{10000, 1, 1, 0, 0, 0}, false, 0},   {{0, 1, 1, 0, 0, 0}, true, 1},
  };
  for (const Row& row : rows) {
    // This formats the impossible dates too, so FormatDateTime has to cope with values such as
    // month 0.
    SCOPED_TRACE(FormatDateTime("%Y-%m-%d %H:%M:%S", row.time));
    EXPECT_EQ(row.valid, IsValidDateTime(row.time));
    if (row.valid) {
      EXPECT_EQ(row.dayOfYear, DayOfYear(row.time));
    }
  }
  // FormatDateTime copies a directive it does not know, here %q, as it stands; refusing one is
  // left to Parse, as the badFormat rows show.
  EXPECT_EQ("0000-01-01 %q 00", FormatDateTime("%Y-%m-%d %q %y", CDateTime{0, 1, 1, 0, 0, 0}));
}

}  // namespace
