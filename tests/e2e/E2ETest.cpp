// Nomvane as a user meets it: the shipped program started as its own
// process and driven from this one, with the files on disk and the registry
// checked afterwards.

#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "FolderInvariant.h"
#include "NomvaneProcess.h"
#include "TestDir.h"
#include "resource.h"

namespace {

const std::string kResultCaption = "置換結果";

// The result box's texts, byte for byte: each label fills its field of 27
// and 25 bytes, then the full-width colon and the count in five places.
const std::string kFourRenamed = "置換ファイル数             ：    4\n置換失敗ファイル数       ：    0";
const std::string kOneEach = "置換ファイル数             ：    1\n置換失敗ファイル数       ：    1";
const std::string kNone = "置換ファイル数             ：    0\n置換失敗ファイル数       ：    0";
const std::string kThreeRenamed = "置換ファイル数             ：    3\n置換失敗ファイル数       ：    0";
const std::string kTwoRenamed = "置換ファイル数             ：    2\n置換失敗ファイル数       ：    0";
const std::string kTwoEach = "置換ファイル数             ：    2\n置換失敗ファイル数       ：    2";

std::string BuiltProgram(const char* fromTests) {
  char module[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, module, MAX_PATH);
  std::string path = module;
  path.resize(path.rfind('\\') + 1);
  return path + fromTests;
}

std::string ShippedProgram() { return BuiltProgram(NOMVANE_EXE_FROM_TESTS); }

// nomvane-cli.exe run to its end with `arguments`; its exit status, or -1.
int RunCommandLine(const std::string& arguments) {
  std::string command = "\"" + BuiltProgram(NOMVANE_CLI_FROM_TESTS) + "\" " + arguments;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                      &info)) {
    return -1;
  }
  CloseHandle(info.hThread);
  DWORD status = static_cast<DWORD>(-1);
  if (WaitForSingleObject(info.hProcess, 30000) == WAIT_OBJECT_0) GetExitCodeProcess(info.hProcess, &status);
  CloseHandle(info.hProcess);
  return static_cast<int>(status);
}

std::vector<std::pair<std::string, std::string>> ContentsOf(const std::string& dir) {
  std::vector<std::pair<std::string, std::string>> contents;
  for (const std::string& name : ListNames(dir)) {
    const std::string path = dir + "\\" + name;
    if (GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY) continue;
    contents.emplace_back(name, ReadWholeFile(path));
  }
  return contents;
}

std::vector<std::pair<std::string, std::string>> Contents(const TestDir& dir) { return ContentsOf(dir.path()); }

class E2ETest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A copy under a name of its own keeps settings of its own.
    appName = "nv_e2e_" + std::to_string(GetCurrentProcessId());
    exe = work / (appName + ".exe");
    ASSERT_TRUE(CopyFileA(ShippedProgram().c_str(), exe.c_str(), FALSE)) << ShippedProgram();
  }
  void TearDown() override { SHDeleteKeyA(HKEY_CURRENT_USER, ("software\\zelk\\" + appName).c_str()); }

  std::unique_ptr<NomvaneProcess> Start() {
    auto program = std::make_unique<NomvaneProcess>(exe, temp.path());
    EXPECT_NE(nullptr, program->window()) << "no main window";
    return program;
  }

  bool SettingsKeyExists() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, ("software\\zelk\\" + appName + "\\SET").c_str(), 0, KEY_READ, &key)) {
      return false;
    }
    RegCloseKey(key);
    return true;
  }
  // A stored value's type and data; type 0 when missing.
  std::pair<DWORD, std::string> Setting(const char* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, ("software\\zelk\\" + appName + "\\SET").c_str(), 0, KEY_READ, &key)) {
      return {0, ""};
    }
    char data[1024];
    DWORD type = 0, size = sizeof data;
    const LONG status = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? std::make_pair(type, std::string(data, size)) : std::make_pair(DWORD(0), std::string());
  }

  // Fills the window and runs a pass; returns the result box, answered.
  ProgramBox RunPass(NomvaneProcess& program, const std::string& dir, const std::string& search,
                     const char* replace, int modeButton) {
    program.SetText(IDC_EDIT_DIR, dir);
    program.SetText(IDC_EDIT_SEARCH, search);
    if (replace) {
      program.SetText(IDC_EDIT_REPLACE, replace);
    } else {
      program.Click(IDC_CHECK_NOREPLACE);
      WaitFor([&] { return !program.Enabled(IDC_EDIT_REPLACE); });
    }
    program.Click(modeButton);
    WaitFor([&] { return program.Checked(modeButton); });
    program.Click(IDOK);
    ProgramBox box = program.WaitForBox();
    program.Answer(box);
    return box;
  }

  // Starts a pass "IMG" -> "pic" over `dir` that holds at its first file:
  // the pass dispatches one waiting message there, the About command, and
  // the About box runs until it is closed. Both messages are posted while
  // the program's window thread is held, so that it finds the click first
  // and the command behind it. The About box, or null when none came.
  static HWND StartPassHeldInTheMiddle(NomvaneProcess& program, const std::string& dir) {
    program.SetText(IDC_EDIT_DIR, dir);
    program.SetText(IDC_EDIT_SEARCH, "IMG");
    program.SetText(IDC_EDIT_REPLACE, "pic");
    const bool posted = program.WithThreadHeld([&] {
      PostMessageA(program.item(IDOK), BM_CLICK, 0, 0);
      PostMessageA(program.window(), WM_COMMAND, ID_HELP_ABOUT, 0);
    });
    return posted ? program.WaitForDialog("ﾊﾞｰｼﾞｮﾝ情報") : nullptr;
  }

  TestDir work;
  TestDir temp;
  TestDir folder;
  std::string appName;
  std::string exe;
};

TEST_F(E2ETest, FirstStartShowsAnEmptyWindowAndCreatesTheEmptySection) {
  auto program = Start();
  ASSERT_NE(nullptr, program->window());
  EXPECT_EQ("", program->Text(IDC_EDIT_DIR));
  EXPECT_TRUE(program->Checked(IDC_RADIO_FIRSTONLY));
  EXPECT_FALSE(program->Checked(IDC_RADIO_REPLACEALL));
  EXPECT_EQ(program->item(IDC_EDIT_DIR), program->Focus());
  EXPECT_TRUE(SettingsKeyExists());
  EXPECT_EQ(0u, Setting("VERSION").first);
  EXPECT_TRUE(program->CloseAndWait());
}

TEST_F(E2ETest, PassInEveryModeRenamesTheFolderOnDisk) {
  // ASCII and code page 932 names (表 and ソ end in the byte 0x5C), a hidden
  // file, a dotfile and a subdirectory, which are no targets.
  const std::vector<std::string> names = {"IMG_0001.jpg", "IMG_IMG.jpg", "notes.txt", "表IMG.jpg", "ソIMG_ソ.txt"};
  struct Row {
    const char* name;
    const char* replace;  // nullptr: the check box, replace with nothing
    int modeButton;
    DWORD storedMode;
    const char* newImgImg;  // what IMG_IMG.jpg became
    std::vector<std::string> expected;
  } rows[] = {
      {"every occurrence", "写真", IDC_RADIO_REPLACEALL, 1, "写真_写真.jpg",
       {".IMG_dot.jpg", "IMG_dir", "IMG_hidden.jpg", "notes.txt", "ソ写真_ソ.txt", "写真_0001.jpg", "写真_写真.jpg",
        "表写真.jpg"}},
      {"first only", "pic", IDC_RADIO_FIRSTONLY, 0, "pic_IMG.jpg",
       {".IMG_dot.jpg", "IMG_dir", "IMG_hidden.jpg", "notes.txt", "pic_0001.jpg", "pic_IMG.jpg", "ソpic_ソ.txt",
        "表pic.jpg"}},
      {"removal", nullptr, IDC_RADIO_REPLACEALL, 1, "_.jpg",
       {".IMG_dot.jpg", "IMG_dir", "IMG_hidden.jpg", "_.jpg", "_0001.jpg", "notes.txt", "ソ_ソ.txt", "表.jpg"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestDir each;
    for (const std::string& name : names) MakeFile(each / name, name);
    MakeFile(each / ".IMG_dot.jpg");
    MakeFile(each / "IMG_hidden.jpg");
    MakeHidden(each / "IMG_hidden.jpg");
    MakeDirectory(each / "IMG_dir");

    auto program = Start();
    ASSERT_NE(nullptr, program->window());
    const ProgramBox box = RunPass(*program, each.path(), "IMG", row.replace, row.modeButton);
    EXPECT_EQ(kResultCaption, box.caption);
    EXPECT_EQ(kFourRenamed, box.text);
    EXPECT_EQ(MB_ICONINFORMATION, box.icon);
    EXPECT_EQ(program->window(), box.owner);
    std::vector<std::string> expected = row.expected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, ListNames(each.path()));
    EXPECT_EQ("IMG_IMG.jpg", ReadWholeFile(each / row.newImgImg)) << "contents move with their names";
    EXPECT_EQ(std::make_pair(DWORD(REG_SZ), std::string("0.02") + '\0'), Setting("VERSION"));
    EXPECT_EQ(std::make_pair(DWORD(REG_SZ), each.path() + '\0'), Setting("DIR_PATH"));
    EXPECT_EQ(std::make_pair(DWORD(REG_DWORD), std::string(reinterpret_cast<const char*>(&row.storedMode), 4)),
              Setting("MODE"));
    EXPECT_EQ(0, SendMessageA(program->item(IDC_PROGRESS), PBM_GETPOS, 0, 0)) << "the bar is back at 0";
    EXPECT_TRUE(program->Enabled(IDOK));
    EXPECT_TRUE(program->Enabled(IDCANCEL));
    EXPECT_TRUE(program->CloseAndWait());
  }
}

TEST_F(E2ETest, TakenNameCountsAsFailedAndRestartRemembersTheDirectoryAndMode) {
  MakeFile(folder / "a_IMG.txt", "mine");
  MakeFile(folder / "a_pic.txt", "taken");
  MakeFile(folder / "b_IMG.txt");
  {
    auto program = Start();
    const ProgramBox box = RunPass(*program, folder.path(), "IMG", "pic", IDC_RADIO_REPLACEALL);
    EXPECT_EQ(kOneEach, box.text);
    EXPECT_TRUE(program->CloseAndWait());
  }
  EXPECT_EQ((std::vector<std::string>{"a_IMG.txt", "a_pic.txt", "b_pic.txt"}), ListNames(folder.path()));
  EXPECT_EQ("taken", ReadWholeFile(folder / "a_pic.txt"));

  auto again = Start();
  EXPECT_EQ(folder.path(), again->Text(IDC_EDIT_DIR));
  EXPECT_TRUE(again->Checked(IDC_RADIO_REPLACEALL));
  EXPECT_FALSE(again->Checked(IDC_RADIO_FIRSTONLY));
  EXPECT_EQ(again->item(IDC_EDIT_SEARCH), again->Focus());
  EXPECT_TRUE(again->CloseAndWait());
}

TEST_F(E2ETest, F1ReportsThatHelpCannotStart) {
  // No help file is shipped, and the help engine is not there to start.
  auto program = Start();
  SendNotifyMessageA(program->Focus(), 0x004D /* WM_KEYF1 */, 0, 0);
  const ProgramBox box = program->WaitForBox();
  EXPECT_EQ(appName, box.caption);
  EXPECT_EQ("ﾍﾙﾌﾟの起動に失敗しました。", box.text);
  EXPECT_EQ(MB_ICONWARNING, box.icon) << "the exclamation icon";
  EXPECT_EQ(program->window(), box.owner);
  program->Answer(box);
  EXPECT_TRUE(program->CloseAndWait()) << "the window stays usable";
}

TEST_F(E2ETest, CloseRemovesALeftOverJournal) {
  const std::string journal = temp / "_____tmp_____";
  MakeFile(journal, folder / "a.txt");
  auto program = Start();
  EXPECT_TRUE(program->CloseAndWait());
  EXPECT_FALSE(Exists(journal));
}

TEST_F(E2ETest, FileErrorInTheMiddleOfAPassIsReportedAndTheWindowStaysUsable) {
  MakeFile(folder / "a_IMG.txt");
  MakeFile(folder / "b_IMG.txt");
  auto program = Start();
  FileHold hold(folder / "b_IMG.txt");
  ASSERT_TRUE(hold.held());
  const ProgramBox box = RunPass(*program, folder.path(), "IMG", "pic", IDC_RADIO_REPLACEALL);
  EXPECT_EQ(appName, box.caption);
  EXPECT_EQ("無題のﾌｧｲﾙ へのｱｸｾｽ中に共有違反が発生しました。", box.text);
  EXPECT_EQ(MB_ICONERROR, box.icon);
  EXPECT_EQ(program->window(), box.owner);
  EXPECT_TRUE(WaitFor([&] { return program->Enabled(IDOK) && program->Enabled(IDCANCEL); }));
  EXPECT_EQ(0, SendMessageA(program->item(IDC_PROGRESS), PBM_GETPOS, 0, 0));
  EXPECT_EQ((std::vector<std::string>{"a_pic.txt", "b_IMG.txt"}), ListNames(folder.path()));
  EXPECT_TRUE(Exists(temp / "_____tmp_____")) << "the journal waits for the next pass or the close";
  EXPECT_TRUE(program->CloseAndWait());
  EXPECT_FALSE(Exists(temp / "_____tmp_____"));
}

TEST_F(E2ETest, WindowsPassIsUndoneFromTheCommandLine) {
  // Also in folders whose names end in the byte of a backslash (表 and ソ
  // are 95 5C and 83 5C), which the history keeps whole.
  for (const char* sub : {"", "成績表", "ソ"}) {
    SCOPED_TRACE(sub);
    const std::string dir = *sub ? folder / sub : folder.path();
    if (*sub) MakeDirectory(dir);
    for (const char* name : {"IMG_1.jpg", "IMG_2.jpg", "表IMG.jpg", "notes.txt"}) MakeFile(dir + "\\" + name, name);
    const auto before = ContentsOf(dir);
    auto program = Start();
    const ProgramBox result = RunPass(*program, dir, "IMG", "写真", IDC_RADIO_REPLACEALL);
    EXPECT_EQ(kThreeRenamed, result.text);
    EXPECT_TRUE(program->CloseAndWait());
    ASSERT_NE(before, ContentsOf(dir));

    EXPECT_EQ(0, RunCommandLine("--undo --quiet \"" + dir + "\""));
    EXPECT_EQ(before, ContentsOf(dir)) << "every name back, each with its content";
  }
}

TEST_F(E2ETest, HistoryThatCannotBeWrittenLeavesTheWindowsPassUnchanged) {
  // The history's folder taken by a file for the time of the test (the
  // end-to-end tests run one at a time).
  char base[MAX_PATH] = "";
  ASSERT_TRUE(SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, base)));
  const std::string history = std::string(base) + "\\Nomvane\\history";
  const std::string aside = history + ".aside-" + appName;
  CreateDirectoryA((std::string(base) + "\\Nomvane").c_str(), nullptr);
  const bool moved = MoveFileA(history.c_str(), aside.c_str()) != FALSE;
  MakeFile(history, "no folder");
  for (const char* name : {"IMG_1.jpg", "IMG_2.jpg"}) MakeFile(folder / name, name);
  auto program = Start();
  const ProgramBox result = RunPass(*program, folder.path(), "IMG", "pic", IDC_RADIO_REPLACEALL);
  EXPECT_TRUE(program->CloseAndWait());
  DeleteFileA(history.c_str());
  if (moved) MoveFileA(aside.c_str(), history.c_str());

  EXPECT_EQ(kResultCaption, result.caption);
  EXPECT_EQ(kTwoRenamed, result.text) << "the same counts, and no other box";
  EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{"pic_1.jpg", "IMG_1.jpg"}, {"pic_2.jpg", "IMG_2.jpg"}}),
            Contents(folder));
}

TEST_F(E2ETest, SecondCopysPassIsRefusedWhileTheFirstCopysPassWaitsInTheMiddle) {
  // Two copies of the program, one journal: both have the same temporary
  // directory. The folder lies in a directory of its own, watched too.
  TestDir area;
  const std::string dir = area / "folder";
  MakeDirectory(dir);
  const std::vector<std::string> names = {"IMG_1.jpg", "IMG_2.jpg", "IMG_3.jpg"};
  for (const std::string& name : names) MakeFile(dir + "\\" + name, name);
  const std::string journal = temp / "_____tmp_____";
  FolderInvariant check(dir, {area.path(), temp.path()}, {journal});
  auto first = Start();
  auto second = Start();
  ASSERT_NE(nullptr, first->window());
  ASSERT_NE(nullptr, second->window());

  const HWND about = StartPassHeldInTheMiddle(*first, dir);
  ASSERT_NE(nullptr, about) << "the first pass never opened the About box";
  EXPECT_FALSE(first->Enabled(IDOK)) << "the first copy's pass runs";
  EXPECT_EQ(names, ListNames(dir)) << "it waits before its first rename";
  EXPECT_TRUE(Exists(journal));

  // The second copy's pass is refused with its own box, renames nothing,
  // and reports nothing done.
  second->SetText(IDC_EDIT_DIR, dir);
  second->SetText(IDC_EDIT_SEARCH, "IMG");
  second->SetText(IDC_EDIT_REPLACE, "photo");
  second->Click(IDOK);
  const ProgramBox busy = second->WaitForBox();
  EXPECT_EQ("多重実行エラー", busy.caption);
  EXPECT_EQ(
      "別のNomvaneが同じ作業ファイルで置換を実行中です。\n"
      "その置換が終わってから、もう一度実行してください。",
      busy.text);
  EXPECT_EQ(MB_ICONWARNING, busy.icon);
  EXPECT_EQ(second->window(), busy.owner);
  second->Answer(busy);
  const ProgramBox nothing = second->WaitForBox();
  EXPECT_EQ(kResultCaption, nothing.caption);
  EXPECT_EQ(kNone, nothing.text);
  second->Answer(nothing);
  EXPECT_EQ(names, ListNames(dir));
  // Its close keeps the journal that the first copy's pass still needs.
  EXPECT_TRUE(second->CloseAndWait());
  EXPECT_TRUE(Exists(journal)) << "the close removed the running pass's journal";

  // Once the About box is closed, the first pass renames every file once.
  first->Close(about);
  const ProgramBox done = first->WaitForBox();
  EXPECT_EQ(kResultCaption, done.caption);
  EXPECT_EQ(kThreeRenamed, done.text);
  first->Answer(done);
  EXPECT_TRUE(check.Holds(3, 0));
  EXPECT_EQ((std::vector<std::string>{"pic_1.jpg", "pic_2.jpg", "pic_3.jpg"}), ListNames(dir));
  EXPECT_TRUE(first->CloseAndWait());
  EXPECT_FALSE(Exists(journal));
}

TEST_F(E2ETest, CommandLinesPassIsRefusedWhileTheWindowsPassWaitsInTheMiddle) {
  TestDir area;
  const std::string dir = area / "folder";
  MakeDirectory(dir);
  const std::vector<std::string> names = {"IMG_1.jpg", "IMG_2.jpg"};
  for (const std::string& name : names) MakeFile(dir + "\\" + name, name);
  const std::string journal = temp / "_____tmp_____";
  FolderInvariant check(dir, {area.path(), temp.path()}, {journal});
  auto window = Start();
  ASSERT_NE(nullptr, window->window());
  const HWND about = StartPassHeldInTheMiddle(*window, dir);
  ASSERT_NE(nullptr, about) << "the window's pass never opened the About box";

  // The command line, with the same temporary directory and so the same
  // journal, is refused and renames nothing.
  {
    TempDirectoryRestored restored;
    SetTempDirectory(temp.path());
    EXPECT_EQ(3, RunCommandLine("--quiet \"" + dir + "\" IMG photo"));
  }
  EXPECT_EQ(names, ListNames(dir));
  EXPECT_TRUE(Exists(journal)) << "the window's pass keeps its journal";

  window->Close(about);
  const ProgramBox done = window->WaitForBox();
  EXPECT_EQ(kTwoRenamed, done.text);
  window->Answer(done);
  EXPECT_TRUE(check.Holds(2, 0));
  EXPECT_EQ((std::vector<std::string>{"pic_1.jpg", "pic_2.jpg"}), ListNames(dir));
  EXPECT_TRUE(window->CloseAndWait());
}

TEST_F(E2ETest, PassGoesOnPastNamesThatTheCodePageCannotWrite) {
  // Made through the wide API, as a download or another language makes
  // them; the window's listing has only a likeness of the two in between.
  for (const char* name : {"a_IMG.txt", u8"naïve_IMG.txt", u8"한글_IMG.txt", "z_IMG.txt"}) {
    MakeFileNamedInUtf8(folder.path(), name, name);
  }
  FolderInvariant check(folder.path(), {temp.path()}, {temp / "_____tmp_____"});
  auto program = Start();
  const ProgramBox box = RunPass(*program, folder.path(), "IMG", "pic", IDC_RADIO_REPLACEALL);
  EXPECT_EQ(kResultCaption, box.caption);
  EXPECT_EQ(kTwoEach, box.text) << "the two it cannot reach count as failed, and the pass goes on";
  const std::vector<std::string> after = {"a_pic.txt", u8"naïve_IMG.txt", "z_pic.txt", u8"한글_IMG.txt"};
  EXPECT_EQ(after, ListNamesInUtf8(folder.path()));
  EXPECT_TRUE(check.Holds(2, 2));
  EXPECT_TRUE(program->CloseAndWait());
}

TEST_F(E2ETest, CommandLinesPassOverAnotherFolderAndRefuseADryRunOfTheOneTheWindowsPassHoldsInTheMiddle) {
  TestDir area;
  const std::string dir = area / "folder";
  const std::string other = area / "other";
  MakeDirectory(dir);
  MakeDirectory(other);
  for (const char* name : {"IMG_1.jpg", "IMG_2.jpg"}) {
    MakeFile(dir + "\\" + name, name);
    MakeFile(other + "\\" + name, std::string("other ") + name);
  }
  const std::string journal = temp / "_____tmp_____";
  FolderInvariant check(dir);
  FolderInvariant checkOther(other);
  auto window = Start();
  ASSERT_NE(nullptr, window->window());
  const HWND about = StartPassHeldInTheMiddle(*window, dir);
  ASSERT_NE(nullptr, about) << "the window's pass never opened the About box";
  {
    // The same temporary directory as the window's.
    TempDirectoryRestored restored;
    SetTempDirectory(temp.path());
    EXPECT_EQ(0, RunCommandLine("--quiet \"" + other + "\" IMG pic")) << "another folder: no reason to wait";
    EXPECT_EQ(3, RunCommandLine("--quiet --dry-run \"" + dir + "\" IMG photo")) << "a dry run is refused as the pass is";
  }
  EXPECT_TRUE(Exists(journal)) << "the window's pass keeps its journal";
  EXPECT_TRUE(checkOther.Holds(2, 0));

  window->Close(about);
  const ProgramBox done = window->WaitForBox();
  EXPECT_EQ(kTwoRenamed, done.text);
  window->Answer(done);
  EXPECT_TRUE(check.Holds(2, 0));
  EXPECT_EQ((std::vector<std::string>{"pic_1.jpg", "pic_2.jpg"}), ListNames(dir));
  EXPECT_TRUE(window->CloseAndWait());
}

}  // namespace
