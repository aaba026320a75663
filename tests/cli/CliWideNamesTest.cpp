// nomvane-cli.exe over every kind of name that Windows holds: names made
// through the wide API that no code page but UTF-8 writes (accented Latin,
// Korean, an emoji, which is a surrogate pair in UTF-16), the longest name
// that Wine holds, a folder whose path passes MAX_PATH, and names that no
// UTF-8 reaches (half of a surrogate pair). Each run is the program as its
// own process; its names are read back from --json, whose \u escapes give
// them exactly, and the folders through the wide listing.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "CliFixture.h"
#include "WideText.h"
#include "WineLinux.h"

namespace {

// A path of any length, for the test's own calls. The fixture's folders are
// absolute and ASCII.
std::wstring Reached(const std::wstring& path) { return L"\\\\?\\" + path; }

void MakeNamed(const std::wstring& dir, const std::wstring& name) {
  const HANDLE h = CreateFileW(Reached(dir + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, h) << Utf8(name) << ": error " << GetLastError();
  DWORD written = 0;
  const std::string content = Utf8(name);
  WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
  CloseHandle(h);
}

// The names in `dir` with what each holds, sorted.
std::vector<std::string> NamesAndContents(const std::wstring& dir) {
  std::vector<std::string> found;
  WIN32_FIND_DATAW data;
  const HANDLE find = FindFirstFileW(Reached(dir + L"\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return found;
  do {
    const std::wstring name = data.cFileName;
    if (name == L"." || name == L".." || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    std::string content;
    const HANDLE h = CreateFileW(Reached(dir + L"\\" + name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    char buffer[1024];
    DWORD got = 0;
    if (h != INVALID_HANDLE_VALUE && ReadFile(h, buffer, sizeof buffer, &got, nullptr)) content.assign(buffer, got);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    found.push_back(Utf8(name) + " = " + content);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  std::sort(found.begin(), found.end());
  return found;
}

// A JSON string's text as --json writes it: ASCII, every other UTF-16 unit
// as \uxxxx.
std::string JsonText(const std::wstring& text) {
  std::string out;
  for (const wchar_t unit : text) {
    if (unit < 0x80) {
      out += static_cast<char>(unit);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(unit));
      out += escape;
    }
  }
  return out;
}

// The "old -> new: status reason" of every file line of --json, sorted.
std::vector<std::string> JsonFiles(const std::string& out) {
  const auto field = [](const std::string& line, const std::string& name) {
    const std::string key = "\"" + name + "\":";
    const size_t at = line.find(key);
    if (at == std::string::npos) return std::string("?");
    const size_t start = at + key.size();
    if (line[start] != '"') return line.substr(start, line.find_first_of(",}", start) - start);
    return line.substr(start + 1, line.find('"', start + 1) - start - 1);
  };
  std::vector<std::string> files;
  for (const std::string& line : Lines(out)) {
    if (line.find("\"type\":\"file\"") == std::string::npos) continue;
    files.push_back(field(line, "old") + " -> " + field(line, "new") + ": " + field(line, "status") + " " +
                    field(line, "reason"));
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string Repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// The kinds of names, each with "_IMG" in it. The longest: Wine keeps a
// name of up to 255 bytes in UTF-8 (Linux's limit), here 82 Korean
// syllables of 3 bytes and 8 bytes of ASCII.
const std::vector<std::string> kNames = {u8"café_IMG.txt", u8"한글_IMG.txt", u8"\U0001F600_IMG.txt",
                                         Repeated(u8"가", 82) + "_IMG.txt", u8"写真_IMG.txt", "plain_IMG.txt"};

std::string Replaced(std::string name, const std::string& from, const std::string& to) {
  const size_t at = name.find(from);
  if (at != std::string::npos) name.replace(at, from.size(), to);
  return name;
}

// Each name with what its file holds (its first name) after `rename`.
std::vector<std::string> Expected(const std::vector<std::string>& names,
                                  std::string (*rename)(const std::string&)) {
  std::vector<std::string> out;
  out.reserve(names.size());
  for (const std::string& name : names) out.push_back(rename(name) + " = " + name);
  std::sort(out.begin(), out.end());
  return out;
}

std::string Same(const std::string& name) { return name; }
std::string ToPic(const std::string& name) { return Replaced(name, "_IMG", "_pic"); }

class CliWideNamesTest : public CliFixture {
 protected:
  CliWideNamesTest() : folder(Wide(dir.path())) {}
  void MakeAll(const std::wstring& in, const std::vector<std::string>& names) {
    for (const std::string& name : names) MakeNamed(in, Wide(name));
  }
  // The run, which must end by itself with `status`.
  CliResult Expect(int status, const std::vector<std::string>& args) {
    CliResult result = Cli(args);
    EXPECT_EQ(status, result.status) << result.out << result.err;
    return result;
  }
  const std::wstring folder;
};

// The literal pass over every kind of name: the dry run lists exactly what
// the pass does and renames nothing; the pass renames every file; its undo
// brings every name back, each file with its content, and the redo does it
// again.
TEST_F(CliWideNamesTest, EveryKindOfNameIsRenamedPreviewedUndoneAndRedone) {
  MakeAll(folder, kNames);
  std::vector<std::string> listing;
  listing.reserve(kNames.size());
  for (const std::string& name : kNames) {
    listing.push_back(JsonText(Wide(name)) + " -> " + JsonText(Wide(ToPic(name))) + ": renamed null");
  }
  std::sort(listing.begin(), listing.end());

  const CliResult dryRun = Expect(0, {"--dry-run", "--json", dir.path(), "_IMG", "_pic"});
  EXPECT_EQ(listing, JsonFiles(dryRun.out));
  EXPECT_EQ(Expected(kNames, Same), NamesAndContents(folder)) << "the dry run renamed nothing";

  const CliResult pass = Expect(0, {"--json", dir.path(), "_IMG", "_pic"});
  EXPECT_EQ(listing, JsonFiles(pass.out));
  EXPECT_EQ(Expected(kNames, ToPic), NamesAndContents(folder));

  Expect(0, {"--undo", dir.path()});
  EXPECT_EQ(Expected(kNames, Same), NamesAndContents(folder));
  Expect(0, {"--redo", dir.path()});
  EXPECT_EQ(Expected(kNames, ToPic), NamesAndContents(folder));
}

// A search text and a replacement that the system code page has not, typed
// as arguments, and a name that would pass Wine's 255 bytes fails alone.
TEST_F(CliWideNamesTest, TextsOutsideTheSystemCodePageAndANameTooLongForWine) {
  const std::string longest = Repeated(u8"가", 82) + "_IMG.txt";
  MakeAll(folder, {u8"한글_IMG.txt", longest, "a_IMG.txt"});
  // Two emoji: 4 bytes more than the longest name had.
  const std::string two = u8"_\U0001F600\U0001F600";
  const CliResult pass = Expect(1, {"--json", dir.path(), "_IMG", two});
  const std::vector<std::string> expected = {
      JsonText(Wide(longest)) + " -> " + JsonText(Wide(Replaced(longest, "_IMG", two))) +
          ": failed too_long",
      "\\ud55c\\uae00_IMG.txt -> \\ud55c\\uae00_\\ud83d\\ude00\\ud83d\\ude00.txt: renamed null",
      "a_IMG.txt -> a_\\ud83d\\ude00\\ud83d\\ude00.txt: renamed null"};
  EXPECT_EQ(expected, JsonFiles(pass.out));
  // (Korean is written outside the checks, which quote their arguments in
  // code page 932.)
  const std::vector<std::string> renamed = Sorted({longest + " = " + longest, "a" + two + ".txt = a_IMG.txt",
                                                   u8"한글" + two + u8".txt = 한글_IMG.txt"});
  const std::vector<std::string> back =
      Sorted({longest + " = " + longest, "a_IMG.txt = a_IMG.txt", u8"한글_IMG.txt = 한글_IMG.txt"});
  EXPECT_EQ(renamed, NamesAndContents(folder));
  Expect(0, {"--undo"});
  EXPECT_EQ(back, NamesAndContents(folder));
}

// Killed just before or after any of its renames (the test-only build's
// seam), a pass over such names is undone exactly: its history holds them
// in UTF-8.
TEST_F(CliWideNamesTest, PassKilledAtAnyRenameIsUndoneExactly) {
  MakeAll(folder, kNames);
  const std::vector<std::string> before = NamesAndContents(folder);
  for (const char* kill : {"renaming:1", "renamed:1", "renaming:4", "renamed:6"}) {
    SCOPED_TRACE(kill);
    const CliResult killed = RunSeamedCli({dir.path(), "_IMG", "_pic"}, kill);
    EXPECT_NE(0, killed.status);
    if (std::string(kill).compare(0, 8, "renamed:") == 0) {
      EXPECT_NE(before, NamesAndContents(folder)) << "killed after a rename";
    }
    const CliResult undo = Cli({"--undo", dir.path()});
    EXPECT_EQ(0, undo.status) << undo.out << undo.err;
    EXPECT_EQ(before, NamesAndContents(folder));
  }
}

// Patterns and letter case judge UTF-8 characters: "." is a whole emoji
// (two UTF-16 units, four bytes), -i folds É to é, \U makes é É.
TEST_F(CliWideNamesTest, PatternsAndLetterCaseTakeWholeCharacters) {
  struct Row {
    const char* name;
    std::vector<std::string> args;  // before DIR, then the texts after it
    std::vector<std::string> texts;
    std::vector<std::string> files, after;
  };
  const Row rows[] = {
      {"-e: the first character whole", {"-e"}, {"^(.)", "[$1]"},
       {u8"\U0001F600x.txt", u8"한글.txt", u8"éa.txt"},
       {u8"[\U0001F600]x.txt", u8"[한]글.txt", u8"[é]a.txt"}},
      {"-e: a class of Korean syllables", {"-e", "--all"}, {u8"[가-힣]", "K"}, {u8"한글_1.txt", "a.txt"},
       {"KK_1.txt", "a.txt"}},
      {"-i: letter case of accented letters", {"-i"}, {u8"CAFÉ", "tea"}, {u8"café_1.txt", u8"Café_2.txt", "cafe.txt"},
       {"cafe.txt", "tea_1.txt", "tea_2.txt"}},
      {"\\U: upper case of accented letters; Korean has none", {"-e"}, {"^(.*)_", "\\U$1\\E_"},
       {u8"café_1.txt", u8"ärger_2.txt", u8"한글_3.txt", u8"\U0001F600x_4.txt"},
       {u8"CAFÉ_1.txt", u8"ÄRGER_2.txt", u8"한글_3.txt", u8"\U0001F600X_4.txt"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestDir each;
    const std::wstring in = Wide(each.path());
    MakeAll(in, row.files);
    std::vector<std::string> args = row.args;
    args.push_back(each.path());
    args.insert(args.end(), row.texts.begin(), row.texts.end());
    const CliResult result = Cli(args);
    EXPECT_EQ(0, result.status) << result.out << result.err;
    std::vector<std::string> names;
    for (const std::string& entry : NamesAndContents(in)) names.push_back(entry.substr(0, entry.find(" = ")));
    EXPECT_EQ(Sorted(row.after), names);
  }
}

// A folder whose path passes MAX_PATH: a pass over it, and -R from above
// it, reach its files; the undo by its path brings them back.
TEST_F(CliWideNamesTest, FolderWhosePathPassesMaxPath) {
  std::wstring deep = folder;
  for (int i = 0; i < 5; ++i) {
    deep += L"\\" + std::wstring(50, static_cast<wchar_t>(L'a' + i)) + L"\u00e9";
    ASSERT_TRUE(CreateDirectoryW(Reached(deep).c_str(), nullptr)) << GetLastError();
  }
  ASSERT_GT(deep.size(), static_cast<size_t>(MAX_PATH));
  const std::vector<std::string> names = {u8"naïve_IMG.txt", u8"한_IMG.txt"};
  MakeAll(deep, names);
  MakeAll(folder, {"top_IMG.txt"});

  const CliResult pass = Expect(0, {"--json", Utf8(deep), "_IMG", "_pic"});
  EXPECT_EQ(2u, JsonFiles(pass.out).size()) << pass.out;
  EXPECT_EQ(Expected(names, ToPic), NamesAndContents(deep));
  Expect(0, {"--undo", Utf8(deep)});
  EXPECT_EQ(Expected(names, Same), NamesAndContents(deep));

  const CliResult tree = Expect(0, {"-R", dir.path(), "_IMG", "_pic"});
  EXPECT_EQ(Expected(names, ToPic), NamesAndContents(deep)) << tree.out << tree.err;
  EXPECT_EQ(Expected({"top_IMG.txt"}, ToPic), NamesAndContents(folder));
  Expect(0, {"--undo", dir.path()});
  EXPECT_EQ(Expected(names, Same), NamesAndContents(deep));
  EXPECT_EQ(Expected({"top_IMG.txt"}, Same), NamesAndContents(folder));
}

// Names that no UTF-8 reaches fail alone, with why, and keep their names;
// the pass goes on: half of a surrogate pair (where the file system holds
// one: Wine's Linux names cannot), and under Wine a Linux name's byte that
// is no UTF-8, which Wine lists as U+FFFD and would rename as that
// character, losing the byte.
TEST_F(CliWideNamesTest, NamesThatNoUtf8ReachesFailAlone) {
  bool made = false;
  const std::wstring lone = std::wstring(L"x") + static_cast<wchar_t>(0xD800) + L"_IMG.txt";
  const HANDLE h = CreateFileW(Reached(folder + L"\\" + lone).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    CloseHandle(h);
    made = true;
  }
  const std::string linux = LinuxPath(dir.path());
  if (!linux.empty()) {
    ASSERT_EQ(0, RunLinuxCommand("printf x > '" + linux + "'/$(printf 'b\\377_IMG.txt')"));
    made = true;
  }
  if (!made) GTEST_SKIP() << "no name here that UTF-8 cannot write";
  MakeAll(folder, {"a_IMG.txt"});
  const std::vector<std::string> before = NamesAndContents(folder);
  const CliResult pass = Expect(1, {"--json", dir.path(), "_IMG", "_pic"});
  const std::vector<std::string> files = JsonFiles(pass.out);
  ASSERT_EQ(before.size(), files.size()) << pass.out;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    if (file.compare(0, 2, "a_") == 0) {
      EXPECT_EQ("a_IMG.txt -> a_pic.txt: renamed null", file);
    } else {
      EXPECT_NE(std::string::npos, file.find(": failed name_not_unicode")) << file;
    }
  }
  std::vector<std::string> after = before;
  std::replace(after.begin(), after.end(), std::string("a_IMG.txt = a_IMG.txt"), std::string("a_pic.txt = a_IMG.txt"));
  EXPECT_EQ(Sorted(after), NamesAndContents(folder)) << "the others keep their names";
}

}  // namespace
