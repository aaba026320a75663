// The Execute command in the real main window: real files in a directory
// of the test's own, the real registry (sandboxed), and the real message
// boxes, caught as they open.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "FolderInvariant.h"
#include "LinkedDrive.h"
#include "ReadOnlyKey.h"
#include "RenameDlg.h"
#include "ResultText.h"
#include "WindowHarness.h"
#include "WineLinux.h"
#include "resource.h"

namespace {

// Compared with a caught box's caption, this tells the box of final counts from a warning, a
// refusal or an error stop.
const char kResultCaption[] = "置換結果";

// The window as it stood while a box was open.
struct Moment {
  bool executeEnabled = false;
  bool exitEnabled = false;
  // Minus one stands for a value not yet read, so an unfilled Moment cannot pass for a bar resting
  // at 0.
  int barPos = -1;
  int barTop = -1;
  bool onlyOk = false;    // the box offers no button but OK
  std::string storedDir;  // DIR_PATH in the settings store at that moment
};

// How many entries a listing yields, "." and ".." included.
int ListingSize(const std::string& pattern) {
  // A pattern that finds nothing counts as 0. FindFirstFileA already delivers the first entry, so
  // the loop counts before it asks for the next: a directory listing ".", ".." and one file gives
  // 3.
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA(pattern.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return 0;
  int size = 0;
  do {
    ++size;
  } while (FindNextFileA(find, &data));
  FindClose(find);
  return size;
}

// Fixture for tests that press the real Execute button. The catcher closes the boxes the command
// opens, and the hook set in SetUp adds a Moment as a box opens, so moments[i] is read beside
// catcher.caught[i]. Tests fill the fields, call Execute, then compare boxes, moments, stored
// settings and the directory's names.
class ExecuteTest : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    // The window has to be read while the box is still open: once the command has ended, the
    // buttons are enabled and the bar is back at 0, and the state during the command can no longer
    // be seen.
    catcher.onOpen = [this](HWND box, const CaughtDialog&) { moments.push_back(Observe(box)); };
  }
  void Fill(const std::string& dir, const std::string& search, const std::string& replace) {
    SetWindowTextA(Item(IDC_EDIT_DIR), dir.c_str());
    SetWindowTextA(Item(IDC_EDIT_SEARCH), search.c_str());
    SetWindowTextA(Item(IDC_EDIT_REPLACE), replace.c_str());
  }
  void SetCheck(int id, bool checked) {
    // BM_SETCHECK changes one button's state without sending the window a click, and it does not
    // clear the other radio button. Tests therefore set both radio buttons themselves, and can
    // also leave both unchecked.
    SendMessageA(Item(id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  // Clicks Execute. Every box it opens is closed by the catcher, so the
  // click returns once the command has ended.
  void Execute() {
    // Both lists are emptied together so that their indexes keep matching, and so that a test
    // calling Execute twice sees the boxes of the latest run alone.
    catcher.caught.clear();
    moments.clear();
    Click(dlg.m_hWnd, IDOK);
  }

  Moment Observe(HWND box) {
    Moment moment;
    moment.executeEnabled = IsWindowEnabled(Item(IDOK)) != FALSE;
    moment.exitEnabled = IsWindowEnabled(Item(IDCANCEL)) != FALSE;
    moment.barPos = static_cast<int>(SendMessageA(Item(IDC_PROGRESS), PBM_GETPOS, 0, 0));
    // With FALSE as its first parameter, PBM_GETRANGE answers the upper limit of the range; TRUE
    // would give the lower one.
    moment.barTop = static_cast<int>(SendMessageA(Item(IDC_PROGRESS), PBM_GETRANGE, FALSE, 0));
    // Starts from whether the box has an OK button; finding one of the other standard buttons then
    // turns the result false. A box with OK and Cancel therefore ends as false.
    moment.onlyOk = GetDlgItem(box, IDOK) != nullptr;
    for (int other : {IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO}) {
      if (GetDlgItem(box, other)) moment.onlyOk = false;
    }
    // Reading the store at this moment shows whether the settings were written before the box
    // opened, which a check after the command could not tell.
    moment.storedDir = Stored("DIR_PATH");
    return moment;
  }

  // A value of the program's section as text, or "(missing)".
  std::string Stored(const char* name) {
    // Numbers and strings both come back as text so that one comparison serves both: a DWORD of 1
    // gives "1". A value of another type, or a DWORD of the wrong size, gives its type number in
    // brackets and so fails a comparison with a plain value.
    DWORD type = 0;
    std::string data;
    if (!registry.GetValue(app.m_strAppName.str(), name, type, data)) return "(missing)";
    if (type == REG_DWORD && data.size() == sizeof(DWORD)) {
      DWORD value = 0;
      std::memcpy(&value, data.data(), sizeof value);
      return std::to_string(value);
    }
    // Registry strings usually carry their closing zero byte in the data, so the text is cut at
    // the first one. Without a zero byte, find gives npos and substr takes the whole data.
    if (type == REG_SZ) return data.substr(0, data.find('\0'));
    return "(type " + std::to_string(type) + ")";
  }

  // The state the window must be back in once a command has ended, whether it succeeded, was
  // refused or stopped on an error.
  void ExpectIdle() {
    EXPECT_TRUE(IsWindowEnabled(Item(IDOK)));
    EXPECT_TRUE(IsWindowEnabled(Item(IDCANCEL)));
    EXPECT_EQ(0, SendMessageA(Item(IDC_PROGRESS), PBM_GETPOS, 0, 0));
  }

  void MakeFiles(const TestDir& where, const std::vector<std::string>& names) {
    // The name is joined to the directory as it stands, so it may also be a relative path such as
    // photos\IMG_2.jpg.
    for (const std::string& name : names) MakeFile(where / name, name);
  }

  TestDir dir;
  std::vector<Moment> moments;
};

// The rows combine faults so that the expected box proves the order of the checks: directory text,
// its existence, search text, replacement, target files. A missing directory with an empty search
// field, for example, must give the path error and not the input error.
TEST_F(ExecuteTest, FirstFaultGetsItsWarningBoxAndTheFocus) {
  TestDir empty;
  TestDir noTargets;
  MakeDirectory(noTargets / "sub");
  MakeFile(noTargets / "hidden.txt");
  MakeHidden(noTargets / "hidden.txt");
  // These names hold the search text IMG, so a pass that ran in spite of a fault would show in the
  // listings compared at the end.
  MakeFiles(dir, {"IMG_1.jpg"});
  MakeDirectory(dir / "photos");
  MakeFiles(dir, {"photos\\IMG_2.jpg"});

  const char* const kNoDir = "対象ディレクトリが入力されていません。";
  const char* const kMissing = "指定のディレクトリは存在しません。";
  const char* const kNoSearch = "置換対象文字列が入力されていません。";
  const char* const kNoReplace = "置換文字列が入力されていません。";
  const char* const kNoFiles = "指定ディレクトリ内にファイルが存在しません。";
  const char* const kInput = "入力エラー";
  struct Row {
    const char* name;
    std::string dir, search, replace;
    bool noReplace;
    const char* text;
    const char* caption;
    int focus;  // 0: not part of the box's answer
  } rows[] = {
      {"nothing filled in", "", "", "", false, kNoDir, kInput, IDC_EDIT_DIR},
      {"no directory, the rest filled", "", "IMG", "pic", false, kNoDir, kInput, IDC_EDIT_DIR},
      {"a missing directory, no search text", dir / "missing", "", "", false, kMissing, "パスエラー", IDC_EDIT_DIR},
      {"blanks are text, and name nothing", "  ", "IMG", "pic", false, kMissing, "パスエラー", IDC_EDIT_DIR},
      {"no search text, no replacement", dir.path(), "", "", false, kNoSearch, kInput, IDC_EDIT_SEARCH},
      {"no replacement, no target files", empty.path(), "IMG", "", false, kNoReplace, kInput, IDC_EDIT_REPLACE},
      {"no replacement needed, no target files", empty.path(), "IMG", "", true, kNoFiles, "ファイル存在エラー", 0},
      {"an empty directory", empty.path(), "IMG", "pic", false, kNoFiles, "ファイル存在エラー", 0},
      {"only a subdirectory and a hidden file", noTargets.path(), "IMG", "pic", false, kNoFiles, "ファイル存在エラー", 0},
      {"the path of a file", dir / "IMG_1.jpg", "IMG", "pic", false, kNoFiles, "ファイル存在エラー", 0},
      {"wildcards matching a directory", dir / "pho*", "IMG", "pic", false, kNoFiles, "ファイル存在エラー", 0},
  };
  InWindow([&] {
    for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      Fill(row.dir, row.search, row.replace);
      // The rows share one window, so the check box is set for each of them; otherwise the row
      // that needs no replacement would leave it checked for the next.
      SetCheck(IDC_CHECK_NOREPLACE, row.noReplace);
      // A caret inside the text, so that a selection of the whole text shows.
      SendMessageA(Item(IDC_EDIT_DIR), EM_SETSEL, 1, 1);

      Execute();

      // ASSERT guards the index below. When it fails it returns from the lambda, which skips the
      // remaining rows but not the checks that follow InWindow.
      ASSERT_EQ(1u, catcher.caught.size()) << "only the first fault is reported";
      const CaughtDialog& box = catcher.caught[0];
      EXPECT_TRUE(box.messageBox);
      EXPECT_EQ(row.text, box.text);
      EXPECT_EQ(row.caption, box.caption);
      EXPECT_EQ(MB_ICONWARNING, box.icon);
      EXPECT_EQ(dlg.m_hWnd, box.owner);
      ASSERT_EQ(1u, moments.size());
      EXPECT_TRUE(moments[0].onlyOk);
      // Input faults come before the command takes the buttons; the empty
      // directory is found while it holds them.
      const bool inputFault = row.focus != 0;
      EXPECT_EQ(inputFault, moments[0].executeEnabled);
      EXPECT_EQ(inputFault, moments[0].exitEnabled);
      if (row.focus) {
        EXPECT_EQ(Item(row.focus), GetFocus());
      }
      // This compares pointers, not text. It works because the rows that expect this message store
      // the very pointer kMissing.
      if (row.text == kMissing) {
        DWORD start = 0, end = 0;
        SendMessageA(Item(IDC_EDIT_DIR), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        // The whole text must now be selected. For the row of two blanks, the caret set at 1 to 1
        // has to become a selection from 0 to 2.
        EXPECT_EQ(0u, start);
        EXPECT_EQ(row.dir.size(), end);
      }
      ExpectIdle();
      EXPECT_EQ("(missing)", Stored("DIR_PATH")) << "nothing is stored without target files";
    }
  });
  const std::vector<std::string> untouched = {"IMG_1.jpg", "photos"};
  EXPECT_EQ(untouched, ListNames(dir.path()));
  EXPECT_EQ(std::vector<std::string>{"IMG_2.jpg"}, ListNames(dir / "photos"));
}

TEST_F(ExecuteTest, ResultBoxShowsBothCountsInTheirFields) {
  // Every label fills its field (14 + 13 and 18 + 7 bytes), then the
  // full-width colon and the count right-aligned in five places.
  struct Row {
    const char* name;
    std::vector<std::string> files;
    std::vector<std::string> expectedNames;
    const char* text;
    // Target files, whether or not they match. In the second row 13 IMG files and pic_13 make 14,
    // of which 12 are renamed and 1 fails; in the last row 2 are examined though both counts stay
    // 0.
    int examined;
  } rows[] = {
      {"three renamed",
       {"IMG_1.jpg", "IMG_2.jpg", "IMG_3.jpg"},
       {"pic_1.jpg", "pic_2.jpg", "pic_3.jpg"},
       "置換ファイル数             ：    3\n置換失敗ファイル数       ：    0",
       3},
      {"twelve renamed, one name taken",
       {"IMG_01", "IMG_02", "IMG_03", "IMG_04", "IMG_05", "IMG_06", "IMG_07", "IMG_08", "IMG_09", "IMG_10", "IMG_11",
        "IMG_12", "IMG_13", "pic_13"},
       {"IMG_13", "pic_01", "pic_02", "pic_03", "pic_04", "pic_05", "pic_06", "pic_07", "pic_08", "pic_09", "pic_10",
        "pic_11", "pic_12", "pic_13"},
       "置換ファイル数             ：   12\n置換失敗ファイル数       ：    1",
       14},
      {"no name holds the search text",
       {"a.txt", "b.txt"},
       {"a.txt", "b.txt"},
       "置換ファイル数             ：    0\n置換失敗ファイル数       ：    0",
       2},
  };
  InWindow([&] {
    for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      // A fresh directory for each row keeps the files of the row before out of the counts and the
      // bar's range.
      TestDir each;
      MakeFiles(each, row.files);
      Fill(each.path(), "IMG", "pic");

      Execute();

      ASSERT_EQ(1u, catcher.caught.size());
      const CaughtDialog& box = catcher.caught[0];
      EXPECT_EQ(row.text, box.text);
      // Sizes are in bytes, with two for a full-width character: the seven characters of the first
      // label make 14, the nine of the second 18. The two lines are 34 and 32 bytes, and the line
      // feed makes 67.
      EXPECT_EQ(67u, box.text.size()) << "14 + 13 + 2 + 5, a line feed, 18 + 7 + 2 + 5 bytes";
      EXPECT_EQ(kResultCaption, box.caption);
      EXPECT_EQ(MB_ICONINFORMATION, box.icon);
      EXPECT_EQ(dlg.m_hWnd, box.owner);
      ASSERT_EQ(1u, moments.size());
      EXPECT_TRUE(moments[0].onlyOk);
      EXPECT_EQ(row.examined, moments[0].barTop) << "the range is the count of target files";
      EXPECT_EQ(row.examined, moments[0].barPos) << "the bar stays at its end while the box is open";
      EXPECT_FALSE(moments[0].executeEnabled);
      EXPECT_FALSE(moments[0].exitEnabled);
      ExpectIdle();
      EXPECT_EQ(row.expectedNames, ListNames(each.path()));
    }
  });
}

// Five places are a minimum, not a limit: 123456 takes six and 1234567 seven with no digit lost,
// while 7 is still padded with four blanks. No window is needed, so this is a plain TEST without
// the fixture.
TEST(ResultTextTest, CountsOfMoreDigitsWidenTheirField) {
  // The box itself is shown with small counts above; a pass of 100 000
  // files would take minutes, so the wider fields are checked on the text.
  EXPECT_EQ(std::string("置換ファイル数             ：123456\n置換失敗ファイル数       ：    7"),
            ResultText(123456, 7).str());
  EXPECT_EQ(std::string("置換ファイル数             ：    0\n置換失敗ファイル数       ：1234567"),
            ResultText(0, 1234567).str());
  EXPECT_EQ(67, ResultText(3, 0).GetLength()) << "14 + 13 + 2 + 5, a line feed, 18 + 7 + 2 + 5";
}

TEST_F(ExecuteTest, CommandThatArrivesDuringAPassStartsNoSecondPass) {
  // The pass dispatches waiting messages; an Execute command among them
  // (the disabled button cannot send it, another program can) must not
  // start a pass inside the pass, which would remove the running pass's
  // journal and rename its files again.
  MakeFiles(dir, {"a1.txt", "a2.txt", "a3.txt"});
  InWindow([&] {
    // The replacement contains the search text, so a second pass would leave a trace: aa1.txt
    // would grow longer again.
    Fill(dir.path(), "a", "aa");
    // Posting leaves the command in the queue until this thread dispatches messages. It has to
    // come before Execute, which returns only after the pass has ended.
    PostMessageA(dlg.m_hWnd, WM_COMMAND, IDOK, 0);
    Execute();
    ASSERT_EQ(1u, catcher.caught.size());
    EXPECT_EQ(kResultCaption, catcher.caught[0].caption);
    EXPECT_EQ("置換ファイル数             ：    3\n置換失敗ファイル数       ：    0", catcher.caught[0].text);
    // The command posted before the click has been handled by now.
    MSG waiting;
    // If the command were still waiting here, it would not have arrived during the pass, and the
    // single result box would prove nothing. PM_NOREMOVE looks without taking it out.
    EXPECT_FALSE(PeekMessageA(&waiting, dlg.m_hWnd, WM_COMMAND, WM_COMMAND, PM_NOREMOVE));
  });
  const std::vector<std::string> expected = {"aa1.txt", "aa2.txt", "aa3.txt"};
  EXPECT_EQ(expected, ListNames(dir.path()));
}

TEST_F(ExecuteTest, CheckedNoReplacementRemovesTheSearchTextWhateverTheFieldHolds) {
  MakeFiles(dir, {"IMG_1.jpg", "IMG_IMG_2.jpg"});
  InWindow([&] {
    Fill(dir.path(), "IMG", "pic");
    Click(dlg.m_hWnd, IDC_CHECK_NOREPLACE);
    // The field still holds "pic" after the click, so the removal expected below can come only
    // from the check box and not from an emptied field.
    ASSERT_EQ("pic", WindowText(Item(IDC_EDIT_REPLACE)));
    SetCheck(IDC_RADIO_FIRSTONLY, false);
    // Replacing all occurrences turns IMG_IMG_2.jpg into __2.jpg; with the first occurrence alone
    // it would become _IMG_2.jpg.
    SetCheck(IDC_RADIO_REPLACEALL, true);

    Execute();

    ASSERT_EQ(1u, catcher.caught.size());
    EXPECT_EQ(kResultCaption, catcher.caught[0].caption);
  });
  const std::vector<std::string> expected = {"_1.jpg", "__2.jpg"};
  EXPECT_EQ(expected, ListNames(dir.path()));
}

TEST_F(ExecuteTest, OnlyTheFirstOnlyButtonLimitsTheReplacementAndTheModeIsStored) {
  struct Row {
    const char* name;
    bool firstOnly;
    bool replaceAll;
    const char* expectedName;
    const char* storedMode;
  } rows[] = {
      {"neither button checked", false, false, "b_b_b.txt", "1"},
      {"first occurrence only", true, false, "b_a_a.txt", "0"},
      {"every occurrence", false, true, "b_b_b.txt", "1"},
  };
  InWindow([&] {
    for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      TestDir each;
      // Three occurrences in one name make the limit visible: b_a_a.txt when only the first is
      // replaced, b_b_b.txt otherwise.
      MakeFile(each / "a_a_a.txt");
      Fill(each.path(), "a", "b");
      SetCheck(IDC_RADIO_FIRSTONLY, row.firstOnly);
      SetCheck(IDC_RADIO_REPLACEALL, row.replaceAll);

      Execute();

      ASSERT_EQ(1u, catcher.caught.size());
      EXPECT_EQ(kResultCaption, catcher.caught[0].caption);
      EXPECT_EQ(std::vector<std::string>{row.expectedName}, ListNames(each.path()));
      EXPECT_EQ("0.02", Stored("VERSION"));
      EXPECT_EQ(each.path(), Stored("DIR_PATH"));
      EXPECT_EQ(row.storedMode, Stored("MODE"));
    }
  });
}

TEST_F(ExecuteTest, PassThatRefusesToStartShowsItsOwnBoxThenZeroCounts) {
  MakeFiles(dir, {"IMG_1.jpg"});
  InWindow([&] {
    // The expected refusal says that no file can be created in the temporary directory, so that
    // setting has to point at the root before Execute runs. The current directory is moved there
    // as well.
    SetTempDirectory(RootDirectory());
    ChangeDirectory(RootDirectory());
    Fill(dir.path(), "IMG", "pic");

    Execute();

    ASSERT_EQ(2u, catcher.caught.size());
    const CaughtDialog& refusal = catcher.caught[0];
    EXPECT_EQ("ファイル作成エラー", refusal.caption);
    EXPECT_EQ(
        "環境変数で指定されているテンポラリファイル用のディレクトリにファイルを作成できません。\n"
        "このツールはTMPファイルを上記のディレクトリに作成するため、作成できるようにパーミッションを変更するなど行ってください。",
        refusal.text);
    EXPECT_EQ(MB_ICONERROR, refusal.icon);
    // The refusal has no owner window, while the result box that follows belongs to the dialog.
    EXPECT_EQ(nullptr, refusal.owner);
    ASSERT_EQ(2u, moments.size());
    EXPECT_EQ(dir.path(), moments[0].storedDir) << "the settings are stored before the pass starts";
    EXPECT_FALSE(moments[0].executeEnabled);
    EXPECT_FALSE(moments[0].exitEnabled);
    // The one target file had been counted and the range set before the refusal, but no step was
    // taken.
    EXPECT_EQ(1, moments[0].barTop);
    EXPECT_EQ(0, moments[0].barPos);

    // A refused start does not end the command: it goes on to the result box with both counts at
    // 0. The file error in the next test, by contrast, skips that box.
    const CaughtDialog& result = catcher.caught[1];
    EXPECT_EQ(kResultCaption, result.caption);
    EXPECT_EQ("置換ファイル数             ：    0\n置換失敗ファイル数       ：    0", result.text);
    EXPECT_EQ(dlg.m_hWnd, result.owner);
    ExpectIdle();
  });
  EXPECT_EQ(std::vector<std::string>{"IMG_1.jpg"}, ListNames(dir.path()));
}

TEST_F(ExecuteTest, FileErrorMidPassGivesTheStopBoxAndLeavesTheWindowUsable) {
  // Listed in name order: a1 is renamed before a2, which is held open.
  MakeFiles(dir, {"a1.txt", "a2.txt", "a3.txt"});
  InWindow([&] {
    Fill(dir.path(), "a", "b");
    {
      // The block ends the hold's lifetime before the second Execute, which has to rename a2.txt.
      FileHold hold(dir / "a2.txt");
      ASSERT_TRUE(hold.held());

      Execute();
    }

    ASSERT_EQ(1u, catcher.caught.size()) << "the stop box, and no result box";
    const CaughtDialog& box = catcher.caught[0];
    EXPECT_EQ("無題のﾌｧｲﾙ へのｱｸｾｽ中に共有違反が発生しました。", box.text);
    EXPECT_EQ(app.m_strAppName.str(), box.caption);
    EXPECT_EQ(MB_ICONERROR, box.icon);
    EXPECT_EQ(dlg.m_hWnd, box.owner);
    ASSERT_EQ(1u, moments.size());
    EXPECT_EQ(0, moments[0].barPos) << "the bar is reset before the error is reported";
    // The result box opens while the buttons are still disabled; this one opens after the command
    // has given them back.
    EXPECT_TRUE(moments[0].executeEnabled);
    EXPECT_TRUE(moments[0].exitEnabled);
    ExpectIdle();
    // The names show where the pass stopped: a1 was renamed, a2 was held, and a3 was not reached.
    const std::vector<std::string> stopped = {"a2.txt", "a3.txt", "b1.txt"};
    EXPECT_EQ(stopped, ListNames(dir.path()));
    EXPECT_EQ(dir.path(), Stored("DIR_PATH")) << "stored before the pass that failed";
    // One line, ended by CR and LF, names the single file renamed before the stop, under its new
    // path.
    EXPECT_EQ((dir / "b1.txt") + "\r\n", ReadWholeFile(temp / "_____tmp_____")) << "the journal stays";

    // The window goes on working: the next pass renames the rest.
    Execute();
    ASSERT_EQ(1u, catcher.caught.size());
    // b1.txt no longer holds the search text, so it counts neither as replaced nor as failed, and
    // the two remaining files make the 2.
    EXPECT_EQ("置換ファイル数             ：    2\n置換失敗ファイル数       ：    0", catcher.caught[0].text);
  });
  const std::vector<std::string> renamed = {"b1.txt", "b2.txt", "b3.txt"};
  EXPECT_EQ(renamed, ListNames(dir.path()));
}

// A field's whole text, of any length.
std::string WholeText(HWND field) {
  // The extra byte is for the closing zero, which GetWindowTextA counts in the buffer size but not
  // in its answer. Resizing to that answer drops it again, so an empty field gives an empty
  // string.
  std::string text(static_cast<size_t>(GetWindowTextLengthA(field)) + 1, '\0');
  text.resize(static_cast<size_t>(GetWindowTextA(field, text.data(), static_cast<int>(text.size()))));
  return text;
}

TEST_F(ExecuteTest, TenThousandBytesPastedIntoAFieldEndInAClearBox) {
  // The folder in a directory of its own, so that its parent is watched too.
  TestDir area;
  const std::string folder = area / "folder";
  MakeDirectory(folder);
  for (const char* name : {"IMG_1.jpg", "IMG_2.jpg"}) MakeFile(folder + "\\" + name, name);
  // 5,000 times 表, whose second byte is that of a backslash.
  std::string paste;
  // Two bytes for each character make 10,000 bytes. Code that looked for separators byte by byte
  // would find 5,000 of them here.
  for (int i = 0; i < 5000; ++i) paste += "表";
  const char* const kNone = "置換ファイル数             ：    0\n置換失敗ファイル数       ：    0";
  struct Row {
    const char* name;
    std::string dir, search, replace;
    const char* caption;
    const char* text;
    int failed;
  } rows[] = {
      {"into the directory field", paste, "IMG", "pic", "パスエラー", "指定のディレクトリは存在しません。", 0},
      {"behind the folder in the directory field", folder + "\\" + paste, "IMG", "pic", "パスエラー",
       "指定のディレクトリは存在しません。", 0},
      {"into the search field", folder, paste, "pic", kResultCaption, kNone, 0},
      {"into the replacement field: no file can have the name", folder, "IMG", paste, kResultCaption,
       "置換ファイル数             ：    0\n置換失敗ファイル数       ：    2", 2},
  };
  InWindow([&] {
    for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      // The check is built before Execute runs and asked afterwards, with the numbers the box
      // should show: no file renamed, and the row's count of failures.
      FolderInvariant check(folder, {area.path(), temp.path()}, {temp / "_____tmp_____"});
      const std::pair<int, const std::string*> fields[] = {
          {IDC_EDIT_DIR, &row.dir}, {IDC_EDIT_SEARCH, &row.search}, {IDC_EDIT_REPLACE, &row.replace}};
      for (const auto& [id, text] : fields) {
        SendMessageA(Item(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text->c_str()));
        // Reading the field back before Execute rules out a shortened text, with which the box
        // below would say nothing about long input.
        EXPECT_EQ(*text, WholeText(Item(id))) << "the field holds the whole paste";
      }

      Execute();

      ASSERT_EQ(1u, catcher.caught.size());
      EXPECT_EQ(row.caption, catcher.caught[0].caption);
      EXPECT_EQ(row.text, catcher.caught[0].text);
      EXPECT_TRUE(check.Holds(0, row.failed));
      ExpectIdle();
    }
  });
}

TEST_F(ExecuteTest, SettingsThatCannotBeWrittenLeaveThePassAndTheStoredValuesAlone) {
  const std::string appName = app.m_strAppName.str();
  // The stored directory and mode differ from what this run would write, its own directory and 1
  // for replacing all, so a write that got through would show at the end.
  registry.SetString(appName, "VERSION", "0.02");
  registry.SetString(appName, "DIR_PATH", "C:\\kept");
  registry.SetDword(appName, "MODE", 0);
  MakeFiles(dir, {"IMG_IMG.jpg", "IMG_2.jpg"});
  InWindow([&] {
    // The lock lasts until the lambda ends, so it covers the whole command; the stored values are
    // compared after that.
    ReadOnlyKey locked(registry.root(), "software\\zelk");
    FolderInvariant check(dir.path(), {temp.path()}, {temp / "_____tmp_____"});
    Fill(dir.path(), "IMG", "pic");
    SetCheck(IDC_RADIO_FIRSTONLY, false);
    SetCheck(IDC_RADIO_REPLACEALL, true);

    Execute();

    ASSERT_EQ(1u, catcher.caught.size()) << "nothing is said of the settings";
    EXPECT_EQ("置換ファイル数             ：    2\n置換失敗ファイル数       ：    0", catcher.caught[0].text);
    EXPECT_TRUE(check.Holds(2, 0));
    // pic_pic.jpg shows that the pass followed the mode chosen in the window, although the stored
    // MODE remains 0.
    EXPECT_EQ((std::vector<std::string>{"pic_2.jpg", "pic_pic.jpg"}), ListNames(dir.path()));
  });
  EXPECT_EQ("C:\\kept", Stored("DIR_PATH"));
  EXPECT_EQ("0", Stored("MODE"));
}

TEST_F(ExecuteTest, CountTargetFilesExaminesEveryEntryOfTheListing) {
  // The count of a one-entry listing includes that entry. Under Wine every
  // directory lists "." and ".." besides its own entries; only a drive's
  // root does not, so the one-entry listing is made on a drive linked to a
  // directory holding one file. The window itself never counts a drive
  // root: its lookup of "X:" finds no entry, so Execute reports the
  // directory missing first.
  TestDir oneFile;
  MakeFile(oneFile / "only.txt");
  // Declared after the directory it links to, the drive is destroyed before it, as C++ destroys
  // locals in reverse order.
  LinkedDrive drive(oneFile.path());
  ASSERT_TRUE(drive.made()) << "no drive letter could be linked in the Wine prefix";
  // This proves the special case before it is used: the root yields 1 entry, where the ordinary
  // directory holding the same file would yield 3 with "." and "..".
  ASSERT_EQ(1, ListingSize(drive.drive() + "\\*.*")) << "the drive's root lists its one file alone";
  TestDir mixed;
  MakeFiles(mixed, {"a.txt", "b.txt", "hidden.txt"});
  MakeHidden(mixed / "hidden.txt");
  MakeDirectory(mixed / "sub");
  struct Row {
    const char* name;
    std::string dir;
    int expected;
  } rows[] = {
      {"a directory holding one file", oneFile.path(), 1},
      {"a drive root whose listing is that one file", drive.drive(), 1},
      {"files beside a hidden file and a subdirectory", mixed.path(), 2},
      {"a missing directory", mixed / "missing", 0},
      {"the path of a file", mixed / "a.txt", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The count is asked of the dialog object directly, without InWindow. A path whose listing
    // cannot start, such as a missing directory or a file, must give 0, and the mixed directory
    // gives 2 for a.txt and b.txt.
    EXPECT_EQ(row.expected, dlg.CountTargetFiles(row.dir.c_str()));
  }
}

}  // namespace
