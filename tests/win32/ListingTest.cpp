// The listing under Wine with code page 932, on files made through the wide
// API: names that the code page cannot write are told apart from the rest,
// and every name comes as the narrow listing gives it.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DiskMedium.h"
#include "DryRunMedium.h"
#include "File.h"
#include "FileFind.h"
#include "FolderInvariant.h"
#include "RenameJob.h"
#include "TestDir.h"

namespace {

// The test's folder is an ASCII path; the name comes as UTF-16.
void MakeWideFile(const std::string& dir, const wchar_t* name) {
  const std::wstring path = std::wstring(dir.begin(), dir.end()) + L"\\" + name;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  CloseHandle(file);
}

struct Listed {
  std::string name;
  bool outside;
  friend bool operator==(const Listed& a, const Listed& b) { return a.name == b.name && a.outside == b.outside; }
};

void PrintTo(const Listed& listed, std::ostream* os) {
  *os << '"' << listed.name << '"' << (listed.outside ? " (outside)" : "");
}

TEST(ListingTest, NamesOutsideTheCodePageAreToldAndTheOthersComeAsTheNarrowListingGivesThem) {
  ASSERT_EQ(932u, GetACP());
  TestDir dir;
  for (const wchar_t* name :
       {L"a_IMG.txt", L"naïve_IMG.txt", L"한글_IMG.txt", L"表IMG.txt", L"ｶﾅ_IMG.txt", L"z_IMG.txt"}) {
    MakeWideFile(dir.path(), name);
  }
  std::vector<Listed> listed;
  CFileFind find;
  ASSERT_TRUE(find.FindFile(CString(dir.path().c_str()) + "\\*.*"));
  for (bool more = true; more;) {
    more = find.FindNext();
    if (!find.IsDots()) listed.push_back({find.GetFileName().str(), find.IsNameOutsideCodePage()});
  }
  // The narrow listing's own names, in its own order.
  std::vector<Listed> narrow;
  WIN32_FIND_DATAA data;
  HANDLE handle = FindFirstFileA((dir.path() + "\\*.*").c_str(), &data);
  ASSERT_NE(INVALID_HANDLE_VALUE, handle);
  do {
    const std::string name = data.cFileName;
    if (name == "." || name == "..") continue;
    const bool outside = name.rfind("naive", 0) == 0 || name.rfind("??", 0) == 0;
    narrow.push_back({name, outside});
  } while (FindNextFileA(handle, &data));
  FindClose(handle);
  EXPECT_EQ(narrow, listed);
  ASSERT_EQ(6u, listed.size());
  int outside = 0;
  for (const Listed& one : listed) outside += one.outside ? 1 : 0;
  EXPECT_EQ(2, outside) << "the two with a letter that code page 932 lacks";
  // A lookup under such a likeness finds no file, which is why it must be
  // told.
  EXPECT_FALSE(CFile::GetStatus((dir.path() + "\\naive_IMG.txt").c_str()));
}

TEST(ListingTest, LookupsRefuseTheSamePathLengthsAsTheNarrowCall) {
  TestDir dir;
  for (size_t total = 255; total <= 264; ++total) {
    SCOPED_TRACE(total);
    const size_t nameLength = total - dir.path().size() - 1;
    if (nameLength > 250) continue;
    const std::string path = dir.path() + "\\" + std::string(nameLength, 'n');
    WIN32_FIND_DATAA data;
    HANDLE handle = FindFirstFileA(path.c_str(), &data);
    const DWORD narrowError = handle == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    if (handle != INVALID_HANDLE_VALUE) FindClose(handle);
    FindEntry entry;
    const bool found = StartPlatformFind(CString(path.c_str()), entry) != nullptr;
    EXPECT_FALSE(found);
    EXPECT_EQ(narrowError, found ? 0 : GetLastError()) << "the same error as the narrow call";
  }
}

// What a pass told, file by file, by the files' names.
class Told : public CPassObserver {
 public:
  void OnRenamed(const CString& from, const CString& to) override { events.push_back(Last(from) + " -> " + Last(to)); }
  void OnFailed(const CString& from, const CString& to, ProbeResult why) override {
    events.push_back(Last(from) + " -> " + Last(to) +
                     (why == ProbeResult::nameOutsideCodePage ? ": name outside the code page" : ": failed"));
  }
  std::vector<std::string> events;

 private:
  static std::string Last(const CString& path) { return path.str().substr(path.str().rfind('\\') + 1); }
};

// A folder whose names a download or another language brought: the pass
// renames every other file, and counts those it cannot reach as failed;
// their files keep their names. The dry run says the same.
TEST(ListingTest, APassGoesOnPastNamesOutsideTheCodePageAndCountsThemAsFailed) {
  TempDirectoryRestored restored;
  TestDir temp;
  SetTempDirectory(temp.path());
  const std::vector<std::string> told = {
      "a_IMG.txt -> a_pic.txt", "naive_IMG.txt -> naive_pic.txt: name outside the code page",
      "z_IMG.txt -> z_pic.txt", "??_IMG.txt -> ??_pic.txt: name outside the code page"};
  for (const bool dryRun : {true, false}) {
    SCOPED_TRACE(dryRun ? "the dry run" : "the pass");
    TestDir dir;
    for (const char* name : {"a_IMG.txt", u8"naïve_IMG.txt", u8"한글_IMG.txt", "z_IMG.txt"}) {
      MakeFileNamedInUtf8(dir.path(), name, name);
    }
    const std::vector<std::string> before = ListNamesInUtf8(dir.path());
    FolderInvariant check(dir.path());
    CRenameJob job;
    job.SetUp(dir.path().c_str(), "IMG", "pic", 0, 1);
    Told observer;
    CDiskMedium disk;
    CDryRunMedium simulation;
    CPassMedium* medium = dryRun ? static_cast<CPassMedium*>(&simulation) : &disk;
    EXPECT_EQ(PassOutcome::done, job.RunOver(*medium, observer));
    EXPECT_EQ(told, observer.events);
    if (dryRun) {
      EXPECT_EQ(before, ListNamesInUtf8(dir.path()));
      EXPECT_TRUE(check.Holds(0, 0));
    } else {
      const std::vector<std::string> after = {"a_pic.txt", u8"naïve_IMG.txt", "z_pic.txt", u8"한글_IMG.txt"};
      EXPECT_EQ(after, ListNamesInUtf8(dir.path()));
      EXPECT_TRUE(check.Holds(2, 2));
    }
    EXPECT_FALSE(Exists(temp / "_____tmp_____")) << "no journal left";
  }
}

}  // namespace
