// --from FILE: lines "OLD<TAB>NEW" read by characters of the names'
// encoding, and every line that cannot be taken refused with its number
// before anything is renamed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform.h"
#include "plan/NameList.h"
#include "plan/Plan.h"

namespace {

const char* ErrorName(NameListError error) {
  switch (error) {
    case NameListError::none: return "none";
    case NameListError::noTab: return "noTab";
    case NameListError::secondTab: return "secondTab";
    case NameListError::emptyName: return "emptyName";
    case NameListError::zeroByte: return "zeroByte";
    case NameListError::separator: return "separator";
    case NameListError::dotName: return "dotName";
    case NameListError::oldTwice: return "oldTwice";
    case NameListError::newTwice: return "newTwice";
    case NameListError::missing: return "missing";
    case NameListError::folder: return "folder";
    case NameListError::hidden: return "hidden";
  }
  return "?";
}

// The pairs as "entry>NEW@line", or the refusal as "error@line", with
// "(name)" the name it is about and "<line" the line that gave it first.
std::string Read(const std::string& text, CharRule rule, const std::vector<CString>& listed, bool folded = false,
                 const std::function<NameListError(int)>& judge = {}) {
  const CNameList list = ReadNameList(text, rule, listed,
                                      folded ? std::function<std::string(const CString&)>(
                                                   [rule](const CString& n) { return FoldedNameKey(rule, n); })
                                             : nullptr,
                                      judge);
  if (list.error != NameListError::none) {
    return std::string(ErrorName(list.error)) + "@" + std::to_string(list.line) +
           (list.name.IsEmpty() ? "" : "(" + list.name.str() + ")") +
           (list.earlier ? "<" + std::to_string(list.earlier) : "");
  }
  std::string got;
  for (const CNamePair& pair : list.pairs) {
    got += (got.empty() ? "" : " ") + std::to_string(pair.entry) + ">" + pair.newName.str() + "@" +
           std::to_string(pair.line);
  }
  return got;
}

TEST(NameListTest, ReadsPairsAndRefusesWhatCannotBeTaken) {
  const std::vector<CString> listed = {"a", "b", "c.txt", "\x95\x5C", "\x83\x41", "\xE8\xA1\xA8"};
  struct Row {
    const char* name;
    std::string text;
    CharRule rule;
    const char* expected;
  } rows[] = {
      {"pairs in the list's order", "b\tx\na\tb\n", CharRule::bytes, "1>x@1 0>b@2"},
      {"a last line without its LF", "a\tx", CharRule::bytes, "0>x@1"},
      {"CR LF lines", "a\tx\r\nb\ty\r\n", CharRule::bytes, "0>x@1 1>y@2"},
      {"a byte-order mark skipped", "\xEF\xBB\xBF" "a\tx\n", CharRule::bytes, "0>x@1"},
      {"a byte-order mark only at the start", "a\tx\n\xEF\xBB\xBF" "b\ty\n", CharRule::bytes, "missing@2(\xEF\xBB\xBF" "b)"},
      {"empty lines and comments skipped", "\n# a\tz\n\r\nc.txt\td.txt\n", CharRule::bytes, "2>d.txt@4"},
      {"a comment only at the line's start", " #\tx\n", CharRule::bytes, "missing@1( #)"},
      {"the empty list", "", CharRule::bytes, ""},
      {"a swap is two lines", "a\tb\nb\ta\n", CharRule::bytes, "0>b@1 1>a@2"},
      {"no tab", "a\tx\na x\n", CharRule::bytes, "noTab@2"},
      {"two tabs", "a\tx\ty\n", CharRule::bytes, "secondTab@1"},
      {"an empty OLD", "\tx\n", CharRule::bytes, "emptyName@1"},
      {"an empty NEW", "a\t\n", CharRule::bytes, "emptyName@1"},
      // Taken as it is, "a\0x" would give b the name a.
      {"a zero byte in NEW", std::string("b\ta\0x\n", 6), CharRule::bytes, "zeroByte@1"},
      {"a separator in NEW", "a\td/x\n", CharRule::bytes, "separator@1"},
      {"a separator in OLD", "d/a\tx\n", CharRule::bytes, "separator@1"},
      {"dot names", "a\t..\n", CharRule::bytes, "dotName@1"},
      {"OLD twice", "a\tx\nb\ty\na\tz\n", CharRule::bytes, "oldTwice@3(a)<1"},
      {"NEW twice", "a\tx\nb\tx\n", CharRule::bytes, "newTwice@2(x)<1"},
      {"a missing file", "a\tx\nq\ty\n", CharRule::bytes, "missing@2(q)"},
      {"a CR inside a line is part of the name", "a\tx\ry\n", CharRule::bytes, "0>x\ry@1"},
      // 表 is 95 5C in code page 932: its second byte is no backslash.
      {"cp932: 0x5C as a second byte", "\x95\x5C\tx\n", CharRule::cp932, "3>x@1"},
      {"bytes: 0x5C is a separator on Windows", "\x95\x5C\tx\n", CharRule::bytes, kWindowsBuild ? "separator@1" : "3>x@1"},
      {"a backslash on Windows only", "a\tx\\y\n", CharRule::bytes, kWindowsBuild ? "separator@1" : "0>x\\y@1"},
      {"utf-8 names", "\xE8\xA1\xA8\t\xE8\xA3\x8F\n", CharRule::utf8, "5>\xE8\xA3\x8F@1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.expected, Read(row.text, row.rule, listed));
  }
}

TEST(NameListTest, NamesAreOneAsTheFileSystemComparesThem) {
  const std::vector<CString> listed = {"Photo", "\x83\x41"};
  struct Row {
    const char* name;
    std::string text;
    const char* expected;
  } rows[] = {
      {"OLD found in another case", "photo\tx\n", "0>x@1"},
      {"OLD twice in two cases", "Photo\tx\nPHOTO\ty\n", "oldTwice@2(PHOTO)<1"},
      {"NEW twice in two cases", "Photo\tNew\n\x83\x41\tnew\n", "newTwice@2(new)<1"},
      // ア's second byte 41 reads as an A; folded by characters it stays
      // what it is, so 83 61 is another name.
      {"a second byte is not folded", "\x83\x61\tx\n", "missing@1(\x83\x61)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.expected, Read(row.text, CharRule::cp932, listed, true));
  }
}

// The caller's judgement of the entry OLD names comes in the line's turn:
// the first line that cannot be taken is the one refused, whatever refuses it.
TEST(NameListTest, TheCallersJudgementRefusesInTheLinesTurn) {
  const std::vector<CString> listed = {"a", "sub", ".hid"};
  const auto judge = [](int entry) {
    return entry == 1 ? NameListError::folder : entry == 2 ? NameListError::hidden : NameListError::none;
  };
  struct Row {
    const char* name;
    std::string text;
    const char* expected;
  } rows[] = {
      {"a file", "a\tb\n", "0>b@1"},
      {"a folder", "a\tb\nsub\tdir\n", "folder@2(sub)"},
      {"a hidden file", ".hid\tshown\n", "hidden@1(.hid)"},
      {"before a later line without a tab", "sub\tdir\nno tab\n", "folder@1(sub)"},
      {"after an earlier line without a tab", "no tab\nsub\tdir\n", "noTab@1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.expected, Read(row.text, CharRule::bytes, listed, false, judge));
  }
  EXPECT_EQ(3, CountNameListLines("\xEF\xBB\xBF" "a\tb\r\n\n# c\n\r\nno tab\nlast"));
}

}  // namespace
