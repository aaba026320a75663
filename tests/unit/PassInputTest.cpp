// The pass against bad input, through the engine as the window drives it
// (SetUp, then Run): texts that would split a double-byte character,
// wildcards and separators, names that no file can have, and lengths near
// and past the system's limits. Every row ends with clear counts and the
// one check of the folder holding: nothing lost, nothing renamed twice.

#include <string>
#include <vector>

#include "MetAgainMedium.h"
#include "PassArea.h"

namespace {

// Rows whose names are made to a length: the folder's path, the new full
// path, or the new name, `bytes` long.
enum class Shape { asGiven, folderPath, newPath, newName };

struct InputRow {
  const char* name;
  const char* folder;  // the folder's own name
  std::vector<std::string> files;
  std::vector<std::string> directories;
  const char* search;
  const char* replace;
  int all;
  std::vector<std::string> metAgain;  // names the listing yields again after the real ones
  Shape shape;
  int bytes;
  const char* notOnWindows;  // why a row cannot run there, or nullptr
  int renamed;
  int failed;
};

void PrintTo(const InputRow& row, std::ostream* os) { *os << row.name; }

const std::string k90Hyou = [] {
  std::string text;
  for (int i = 0; i < 90; ++i) text += "\x95\x5C";
  return text;
}();

const InputRow kRows[] = {
    // The search never matches the second byte of a double-byte character:
    // ア is 83 41 ("A"), 想 91 7A ("z"), 表 95 5C (a backslash), ソ 83 5C.
    // Names are written in bytes of code page 932, as both builds see them.
    {"KatakanaAAndTheLetterA", "folder", {"\x83\x41.txt", "\x83\x41" "A.txt"}, {}, "A", "B", 1, {}, Shape::asGiven, 0, nullptr, 1, 0},
    {"KanjiSouAndTheLetterZ", "folder", {"\x91\x7A.txt", "\x91\x7A" "z.txt"}, {}, "z", "y", 1, {}, Shape::asGiven, 0, nullptr, 1, 0},
    {"KanjiHyouAndABackslash", "folder", {"\x95\x5C.txt", "\x83\x5C.txt"}, {}, "\\", "_", 1, {}, Shape::asGiven, 0, nullptr, 0, 0},
    {"FolderEndingInHyou", "\x95\x5C", {"IMG_1.jpg"}, {}, "IMG", "pic", 1, {}, Shape::asGiven, 0, nullptr, 1, 0},
    {"FolderEndingInSo", "\x83\x5C", {"IMG_1.jpg"}, {}, "IMG", "pic", 1, {}, Shape::asGiven, 0, nullptr, 1, 0},
    {"NamesEndingInHyouAndSo", "folder", {"IMG\x95\x5C", "IMG\x83\x5C"}, {}, "IMG", "pic", 1, {}, Shape::asGiven, 0, nullptr, 2, 0},
    {"LoneLeadByteAtTheEndOfAName", "folder", {"IMG\x83"}, {}, "IMG", "pic", 1, {}, Shape::asGiven, 0,
     "Windows cannot hold the name: it drops the lone lead byte", 1, 0},
    // A search text that ends in a lone lead byte compares its bytes where a
    // character begins, as any search text: it takes ア's first byte.
    {"LoneLeadByteAtTheEndOfTheSearchText", "folder", {"\x83\x41.txt", "IMG.txt"}, {}, "\x83", "x", 1, {}, Shape::asGiven, 0,
     nullptr, 1, 0},
    // Windows drops a lone lead byte from a name: no file has the name.
    {"LoneLeadByteAtTheEndOfANewName", "folder", {"IMG"}, {}, "G", "\x83", 1, {}, Shape::asGiven, 0, nullptr,
     kWindows ? 0 : 1, kWindows ? 1 : 0},
    // Wildcards and separators are text like any other.
    {"WildcardsInTheSearchText", "folder", {"a.txt", "b.txt"}, {}, "*.*", "x", 1, {}, Shape::asGiven, 0, nullptr, 0, 0},
    {"WildcardsInTheSearchTextAndAName", "folder", {"a*b.txt", "c.txt"}, {}, "*", "x", 1, {}, Shape::asGiven, 0,
     "no Windows name holds a star", 1, 0},
    {"StarInTheNewName", "folder", {"ax.jpg", "bx.jpg"}, {}, "x", "*", 1, {}, Shape::asGiven, 0, nullptr, 0, 2},
    {"QuestionMarkInTheNewName", "folder", {"ax.jpg"}, {}, "x", "?", 1, {}, Shape::asGiven, 0, nullptr, 0, 1},
    // A backslash is a separator on Windows only.
    {"BackslashIntoASubfolder", "folder", {"IMG_1.jpg"}, {"sub"}, "IMG_", "sub\\", 1, {}, Shape::asGiven, 0, nullptr, 1,
     0},
    {"BackslashIntoNoSuchSubfolder", "folder", {"IMG_1.jpg"}, {}, "IMG_", "none\\", 1, {}, Shape::asGiven, 0, nullptr,
     kWindows ? 0 : 1, kWindows ? 1 : 0},
    {"SlashIntoASubfolder", "folder", {"IMG_1.jpg"}, {"sub"}, "IMG_", "sub/", 1, {}, Shape::asGiven, 0, nullptr, 1, 0},
    {"SlashIntoNoSuchSubfolder", "folder", {"IMG_1.jpg"}, {}, "IMG_", "none/", 1, {}, Shape::asGiven, 0, nullptr, 0, 1},
    // New names that no file can have: counted as failed.
    {"EmptyNewName", "folder", {"IMG"}, {}, "IMG", "", 1, {}, Shape::asGiven, 0, nullptr, 0, 1},
    {"NewNameADot", "folder", {"IMG"}, {}, "IMG", ".", 1, {}, Shape::asGiven, 0, nullptr, 0, 1},
    {"NewNameTwoDots", "folder", {"IMG"}, {}, "IMG", "..", 1, {}, Shape::asGiven, 0, nullptr, 0, 1},
    {"NewNameOfBlanksOnly", "folder", {"IMG"}, {}, "IMG", "  ", 1, {}, Shape::asGiven, 0, nullptr, kWindows ? 0 : 1,
     kWindows ? 1 : 0},
    // Windows stores such a name without its last dot or blank.
    {"NewNameEndingInADot", "folder", {"IMG_1"}, {}, "_1", ".", 1, {}, Shape::asGiven, 0, nullptr, kWindows ? 0 : 1,
     kWindows ? 1 : 0},
    {"NewNameEndingInABlank", "folder", {"IMG_1"}, {}, "_1", " ", 1, {}, Shape::asGiven, 0, nullptr, kWindows ? 0 : 1,
     kWindows ? 1 : 0},
    // Were ab renamed to "abb." and stored as abb, the listing would meet
    // abb, which no journal line names, and rename it again.
    {"NewNameEndingInADotMetAgainUnderTheNameItWouldGet", "folder", {"ab"}, {}, "b", "bb.", 0, {"abb"}, Shape::asGiven,
     0, nullptr, kWindows ? 0 : 1, kWindows ? 1 : 0},
    {"CaseOnlyRename", "folder", {"img.jpg"}, {}, "img", "IMG", 1, {}, Shape::asGiven, 0, nullptr, kWindows ? 0 : 1,
     kWindows ? 1 : 0},
    // Windows opens a device under these names, in any folder.
    {"ReservedDeviceNames", "folder", {"xCON", "xNUL", "xCOM1", "xcon.txt"}, {}, "x", "", 1, {}, Shape::asGiven, 0,
     nullptr, kWindows ? 0 : 4, kWindows ? 4 : 0},
    // Lengths: Windows' paths end at 259 bytes (Wine takes one more), a
    // Linux name at 255 bytes, and Wine cuts a name whose UTF-8 form passes
    // 255 bytes (90 kanji are 180 bytes here and 270 in UTF-8).
    {"NewPathOf259Bytes", "folder", {}, {}, "", "", 1, {}, Shape::newPath, 259, nullptr, 1, 0},
    {"NewPathOf261Bytes", "folder", {}, {}, "", "", 1, {}, Shape::newPath, 261, nullptr, kWindows ? 0 : 1,
     kWindows ? 1 : 0},
    {"NewNameOf256Bytes", "folder", {}, {}, "", "", 1, {}, Shape::newName, 256, nullptr, 0, 1},
    {"NewNameOf90Kanji", "folder", {"IMG"}, {}, "IMG", k90Hyou.c_str(), 1, {}, Shape::asGiven, 0, nullptr,
     kWindows ? 0 : 1, kWindows ? 1 : 0},
    // Windows cannot list a folder whose listing pattern passes its limit.
    {"FolderWhoseListingPatternPasses260Bytes", "folder", {"ab"}, {}, "a", "c", 1, {}, Shape::folderPath, 257, nullptr,
     kWindows ? 0 : 1, 0},
};

class PassInputTest : public ::testing::TestWithParam<InputRow> {};

TEST_P(PassInputTest, EndsWithClearCountsAndLosesNothing) {
  const InputRow& row = GetParam();
  if (row.notOnWindows && kWindows) GTEST_SKIP() << row.notOnWindows;
  PassArea area(row.folder);
  if (row.shape == Shape::folderPath) {
    area.folder = area.root / std::string(static_cast<size_t>(row.bytes) - area.root.path().size() - 1, 'F');
    MakeDirectory(area.folder);
  }
  std::vector<std::string> files = row.files;
  std::string search = row.search;
  std::string replace = row.replace;
  if (row.shape == Shape::newPath || row.shape == Shape::newName) {
    files = {"x.IMG"};
    search = "IMG";
    const size_t name = row.shape == Shape::newName ? static_cast<size_t>(row.bytes)
                                                    : static_cast<size_t>(row.bytes) - area.folder.size() - 1;
    replace = std::string(name - 2, 'L');
  }
  area.MakeFiles(files);
  for (const std::string& dir : row.directories) MakeDirectory(area.folder + kPathSeparator + dir);
  const MetAgain extras(std::vector<CString>(row.metAgain.begin(), row.metAgain.end()));
  const auto check = area.Record();

  CRenameJob job;
  job.SetUp(area.folder, search, replace, replace.empty(), row.all);
  const PassResult result = RunPass(job);

  EXPECT_TRUE(check->Holds(result.renamed, result.failed));
  EXPECT_EQ(row.renamed, result.renamed);
  EXPECT_EQ(row.failed, result.failed);
  EXPECT_EQ("", BoxCaption(result));
  EXPECT_EQ(kNoError, result.error);
  EXPECT_FALSE(Exists(area.journal));
}

INSTANTIATE_TEST_SUITE_P(Rows, PassInputTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<InputRow>& info) { return std::string(info.param.name); });

}  // namespace
