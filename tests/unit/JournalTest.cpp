#include <gtest/gtest.h>

#include <string>

#include "Journal.h"
#include "TestDir.h"
#include "TextFile.h"

namespace {

TEST(JournalTest, ReadsWholeLinesWhateverTheirEnds) {
  TestDir dir;
  const std::string journal = dir / "journal";
  const std::string longPath(700, 'x');
  MakeFile(journal, "first\r\n\nsecond\n" + longPath + "\nlast without end");

  CTextFile file;
  ASSERT_TRUE(file.OpenForReading(journal.c_str()));
  const char* expected[] = {"first", "", "second", longPath.c_str(), "last without end"};
  CString line;
  for (const char* want : expected) {
    SCOPED_TRACE(std::string(want).substr(0, 20));
    ASSERT_TRUE(file.ReadLine(line));
    EXPECT_EQ(std::string(want), line.str());
  }
  EXPECT_FALSE(file.ReadLine(line)) << "the read after the last line fails";
}

TEST(JournalTest, LookupComparesWholeLines) {
  TestDir dir;
  const std::string journal = dir / "journal";
  const std::string longPath = dir / std::string(300, 'n');
  MakeFile(journal, "C:\\pics\\a.jpg\r\n\r\n" + longPath + "\nC:\\pics\\last.jpg");

  struct Row {
    const char* name;
    std::string path;
    bool found;
  } rows[] = {
      {"a line with CR LF", "C:\\pics\\a.jpg", true},
      {"a prefix is no match", "C:\\pics\\a.jp", false},
      {"a path of 260 bytes or more", longPath, true},
      {"only its first 259 bytes", longPath.substr(0, 259), false},
      {"a last line without a line end", "C:\\pics\\last.jpg", true},
      {"letter case counts", "c:\\pics\\a.jpg", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.found, JournalContains(journal.c_str(), row.path));
  }
}

TEST(JournalTest, AppendCreatesAndNeverTruncates) {
  TestDir dir;
  const std::string journal = dir / "journal";
  EXPECT_FALSE(JournalContains(journal.c_str(), "x")) << "a missing journal lists nothing";
  EXPECT_TRUE(Exists(journal)) << "the lookup creates it empty";
  JournalAppend(journal.c_str(), "one");
  JournalAppend(journal.c_str(), "two");
  EXPECT_TRUE(JournalContains(journal.c_str(), "one"));
  EXPECT_TRUE(JournalContains(journal.c_str(), "two"));
  std::string eol = kPathSeparator == '\\' ? "\r\n" : "\n";
  EXPECT_EQ("one" + eol + "two" + eol, ReadWholeFile(journal));
}

TEST(JournalTest, PathIsTheTemporaryDirectoryAsReported) {
  TempDirectoryRestored restored;
  TestDir dir;
  SetTempDirectory(dir.path());
  CString path;
  ASSERT_TRUE(JournalPath(path));
  // The reported text ends in a separator; one more joins the name.
  EXPECT_EQ(dir.path() + kPathSeparator + kPathSeparator + "_____tmp_____", path.str());
}

}  // namespace
