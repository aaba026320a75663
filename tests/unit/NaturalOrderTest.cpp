// The one order of the command line's listing: natural by characters of
// every name encoding, --sort and --reverse, and that each is an ordering a
// sort can rely on.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "plan/NaturalOrder.h"

namespace {

constexpr CharRule kBytes = CharRule::bytes;
constexpr CharRule kCp932 = CharRule::cp932;
constexpr CharRule kUtf8 = CharRule::utf8;

int Sign(int value) { return (value > 0) - (value < 0); }

TEST(NaturalOrderTest, NamesCompareByFoldedLettersAndNumbers) {
  struct Row {
    const char* name;
    CharRule rule;
    const char* a;
    const char* b;
    int expected;  // the sign of CompareNatural(a, b)
  } rows[] = {
      {"numbers by value", kBytes, "IMG_2", "IMG_10", -1},
      {"numbers by value, longer runs", kBytes, "f99", "f100", -1},
      {"a number of many digits", kBytes, "x123456789012345678901234567890", "x123456789012345678901234567891", -1},
      {"leading zeros: the longer run first", kBytes, "IMG_01", "IMG_1", -1},
      {"leading zeros count after the values", kBytes, "IMG_01", "IMG_2", -1},
      {"the first run of zeros decides", kBytes, "a1b01", "a01b1", 1},
      {"zeros only after everything else", kBytes, "a01b", "a1c", -1},
      {"letters folded", kBytes, "apple", "Banana", -1},
      {"letters folded to small ones: _ before a", kBytes, "a_b", "aab", -1},
      {"folded ties go by bytes", kBytes, "ABC", "abc", -1},
      {"folded ties go by bytes, reversed", kBytes, "abc", "ABC", 1},
      {"a prefix first", kBytes, "file", "file1", -1},
      {"a digit against a letter by its character", kBytes, "a1", "ab", -1},
      {"a digit against a dot by its character", kBytes, "a1", "a.", 1},
      {"the same name", kBytes, "IMG_1.jpg", "IMG_1.jpg", 0},
      {"empty first", kBytes, "", "a", -1},
      {"bytes above 0x7F after ASCII", kBytes, "\xE9", "z", 1},
      // 83 41 is ア: its second byte reads as an A, but is no letter.
      // 83 5F: by its bytes a 5F (_) comes after 41, but before a folded
      // 41 (a).
      {"cp932: a second byte is no letter", kCp932, "\x83\x41", "\x83\x5F", -1},
      {"bytes: the same second byte is folded", kBytes, "\x83\x41", "\x83\x5F", 1},
      // 82 4F is ０ (a full-width zero): no digit by any rule.
      {"cp932: a full-width digit is no digit", kCp932, "a\x82\x4F" "9", "a\x82\x4F" "10", -1},
      // 81 30 would read as a lead byte and a 0: by characters no digit run begins at the 30.
      {"cp932: a second byte is never a digit", kCp932, "a\x81" "9", "a\x81" "10", 1},
      {"bytes: the same byte is a digit", kBytes, "a\x81" "9", "a\x81" "10", -1},
      {"cp932: a lead byte cut off by the end", kCp932, "a\x81", "a\x81\x40", -1},
      {"utf-8: numbers behind a character of three bytes", kUtf8, "\xE5\x86\x99" "2", "\xE5\x86\x99" "10", -1},
      {"utf-8: a broken sequence stands alone", kUtf8, "\xE5" "2", "\xE5" "10", -1},
      {"utf-8: e with acute after z", kUtf8, "\xC3\xA9", "z", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.expected, Sign(CompareNatural(row.rule, row.a, row.b)));
    EXPECT_EQ(-row.expected, Sign(CompareNatural(row.rule, row.b, row.a)));
  }
}

TEST(NaturalOrderTest, SortsAFolderAsAReaderExpects) {
  std::vector<CString> names = {"f12", "f4", "F1", "f10", "f9", "f1", "f01", "f2.txt", "f2", "f"};
  std::stable_sort(names.begin(), names.end(), CNaturalOrder(kBytes));
  std::string got;
  for (const CString& name : names) got += name.str() + " ";
  EXPECT_EQ("f f01 F1 f1 f2 f2.txt f4 f9 f10 f12 ", got);
}

// Every name of up to three characters over an alphabet that holds
// letters in both cases, digits, a zero, the characters between the
// capitals and the small letters, and characters of several bytes whose
// bytes read as letters or digits. Sorted with a merge sort (safe with a
// faulty ordering), a strict weak ordering that is total on distinct
// names puts every pair in sorted order and only equal names tie: with
// that checked over every pair, the ordering is irreflexive, antisymmetric
// and transitive on the whole set.
void ExpectTotalOrder(CharRule rule, const std::vector<std::string>& alphabet) {
  std::vector<CString> names = {CString()};
  for (size_t length = 0, from = 0; length < 3; ++length) {
    const size_t to = names.size();
    for (size_t i = from; i < to; ++i) {
      for (const std::string& c : alphabet) names.emplace_back(names[i].str() + c);
    }
    from = to;
  }
  std::stable_sort(names.begin(), names.end(), CNaturalOrder(rule));
  names.erase(std::unique(names.begin(), names.end()), names.end());
  for (size_t i = 0; i < names.size(); ++i) {
    ASSERT_EQ(0, CompareNatural(rule, names[i], names[i])) << names[i].str();
    for (size_t j = i + 1; j < names.size(); ++j) {
      const int forward = CompareNatural(rule, names[i], names[j]);
      const int backward = CompareNatural(rule, names[j], names[i]);
      if (forward >= 0 || backward <= 0) {
        FAIL() << "\"" << names[i].str() << "\" sorted before \"" << names[j].str() << "\", yet compares "
               << forward << " / " << backward;
      }
    }
  }
}

TEST(NaturalOrderTest, IsATotalOrderInEveryEncoding) {
  {
    SCOPED_TRACE("bytes");
    ExpectTotalOrder(kBytes, {"a", "A", "_", "0", "1", "9", "00", ".", "\x81", "\xE9"});
  }
  {
    SCOPED_TRACE("cp932");
    ExpectTotalOrder(kCp932, {"a", "A", "0", "1", "_", "\x83\x41", "\x83\x61", "\x81", "\x82\x4F", "9"});
  }
  {
    SCOPED_TRACE("utf-8");
    ExpectTotalOrder(kUtf8, {"a", "B", "0", "2", "_", "\xC3\xA9", "\xE5\x86\x99", "\xE5", "\x80", "1"});
  }
}

TEST(NaturalOrderTest, RandomNamesSortConsistently) {
  // Longer names than the exhaustive table, with long runs of digits.
  std::mt19937 random(20261218);
  const char* pieces[] = {"0", "00", "1", "10", "a", "A", "b", "_", ".", "\x83\x41", "\xE5\x86\x99", "\x81", "7"};
  for (const CharRule rule : {kBytes, kCp932, kUtf8}) {
    std::vector<CString> names;
    for (int n = 0; n < 400; ++n) {
      std::string name;
      for (int length = static_cast<int>(random() % 7); length > 0; --length) name += pieces[random() % 13];
      names.emplace_back(name);
    }
    std::stable_sort(names.begin(), names.end(), CNaturalOrder(rule));
    for (size_t i = 0; i < names.size(); ++i) {
      for (size_t j = i + 1; j < names.size(); ++j) {
        const int forward = CompareNatural(rule, names[i], names[j]);
        ASSERT_TRUE(forward < 0 || (forward == 0 && names[i] == names[j]))
            << "\"" << names[i].str() << "\" before \"" << names[j].str() << "\" compares " << forward;
        ASSERT_EQ(Sign(forward), -Sign(CompareNatural(rule, names[j], names[i])));
      }
    }
  }
}

TEST(NaturalOrderTest, SortKeysOrderEntriesWithNaturalTies) {
  const std::vector<CSortedEntry> entries = {
      {"b10", 300, 5}, {"b9", 100, 5}, {"B1", 200, 9}, {"a", 100, 1}, {"c", 50, 5},
  };
  struct Row {
    const char* key;
    bool reverse;
    const char* expected;
  } rows[] = {
      {"natural", false, "a B1 b9 b10 c"},
      {"natural", true, "c b10 b9 B1 a"},
      {"name", false, "B1 a b10 b9 c"},
      {"mtime", false, "c a b9 B1 b10"},
      {"size", false, "a b9 b10 c B1"},
      {"size", true, "B1 c b10 b9 a"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.key) + (row.reverse ? " reversed" : ""));
    SortKey key = SortKey::natural;
    ASSERT_TRUE(ParseSortKey(row.key, key));
    std::vector<CSortedEntry> sorted = entries;
    SortEntries(sorted, CEntryOrder(kBytes, key, row.reverse));
    std::string got;
    for (const CSortedEntry& entry : sorted) got += (got.empty() ? "" : " ") + entry.name.str();
    EXPECT_EQ(row.expected, got);
  }
  SortKey key = SortKey::size;
  EXPECT_FALSE(ParseSortKey("Natural", key));
  EXPECT_FALSE(ParseSortKey("", key));
  EXPECT_EQ(SortKey::size, key) << "a refused key changes nothing";
}

}  // namespace
