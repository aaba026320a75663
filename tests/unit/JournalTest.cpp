#include <gtest/gtest.h>

#include <string>

#include "Journal.h"
#include "LiteralJournal.h"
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
  // Windows ends a line in CR LF; on POSIX it ends at the LF and the CR
  // before it is the line's own, as a name may hold one.
  const char* first = kTextModeStripsCR ? "first" : "first\r";
  const char* expected[] = {first, "", "second", longPath.c_str(), "last without end"};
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
  const std::string zeroByte("zero\0byte", 9);
  MakeFile(journal, "C:\\pics\\a.jpg\r\n\r\n" + longPath + "\n" + zeroByte + "\nC:\\pics\\last.jpg");

  struct Row {
    const char* name;
    std::string path;
    bool found;
  } rows[] = {
      {"a line with CR LF", "C:\\pics\\a.jpg", kTextModeStripsCR},
      {"its CR is the line's own on POSIX", "C:\\pics\\a.jpg\r", !kTextModeStripsCR},
      {"a prefix is no match", "C:\\pics\\a.jp", false},
      {"a path of 260 bytes or more", longPath, true},
      {"only its first 259 bytes", longPath.substr(0, 259), false},
      {"a last line without a line end", "C:\\pics\\last.jpg", true},
      {"letter case counts", "c:\\pics\\a.jpg", false},
      // No path holds a zero byte, but one in the file must not end its line
      // early nor join the next line to it.
      {"a zero byte is part of its line", zeroByte, true},
      {"the text before a zero byte is no line", "zero", false},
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
  std::string eol = kTextLineEnd;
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
