// The directory aids of the real main window: a drop onto the directory
// field, the folder chooser behind the "..." button, and the progress bar's
// step message.

#include <gtest/gtest.h>

#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "FileFind.h"
#include "MetAgainMedium.h"
#include "RenameDlg.h"
#include "RenameJob.h"
#include "WindowHarness.h"
#include "resource.h"

namespace {

const char kBefore[] = "C:\\before";

// A drop as the shell hands it over: DROPFILES followed by the ANSI paths,
// each ending in a zero byte, and one more zero byte after the last.
HDROP MakeDrop(const std::vector<std::string>& paths) {
  size_t listSize = 1;
  for (const std::string& path : paths) listSize += path.size() + 1;
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + listSize);
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = FALSE;
  char* list = reinterpret_cast<char*>(drop + 1);
  for (const std::string& path : paths) {
    std::memcpy(list, path.c_str(), path.size() + 1);
    list += path.size() + 1;
  }
  GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

// The name the shell shows for a folder, as the chooser's tree shows it.
std::string DisplayName(const std::string& path) {
  SHFILEINFOA info = {};
  SHGetFileInfoA(path.c_str(), 0, &info, sizeof info, SHGFI_DISPLAYNAME);
  return info.szDisplayName;
}
std::string DisplayName(PCIDLIST_ABSOLUTE item) {
  SHFILEINFOA info = {};
  SHGetFileInfoA(reinterpret_cast<const char*>(item), 0, &info, sizeof info, SHGFI_PIDL | SHGFI_DISPLAYNAME);
  return info.szDisplayName;
}

std::string TreeItemText(HWND tree, HTREEITEM item) {
  if (!item) return "(nothing)";
  char text[MAX_PATH] = "";
  TVITEMA request = {};
  request.mask = TVIF_TEXT;
  request.hItem = item;
  request.pszText = text;
  request.cchTextMax = sizeof text;
  SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&request));
  return text;
}

// Drives the real folder chooser from its own message loop: asks it to
// select a folder until its tree shows that folder selected (the first
// deep selection in a process can fail without a word), then presses a
// button. Records what the chooser showed on the way.
struct ChooserDriver {
  std::string path;                   // the folder to select by its path, or
  PIDLIST_ABSOLUTE item = nullptr;    // by its item list
  int button = IDOK;
  std::string expectedName;           // the tree's text for it
  std::string selectedAtOpen;         // the tree's selection when it opened
  std::string treeRoot;
  std::string title;
  bool selected = false;
  bool okEnabled = false;
  DWORD openedAt = 0;

  static constexpr UINT_PTR kTimer = 0x4E56;
  static constexpr DWORD kTimeoutMs = 30000;
  static thread_local ChooserDriver* current;

  void Start(HWND chooser) {
    openedAt = GetTickCount();
    expectedName = item ? DisplayName(item) : DisplayName(path);
    current = this;
    SetTimer(chooser, kTimer, 20, &ChooserDriver::Tick);
  }

  static void CALLBACK Tick(HWND chooser, UINT, UINT_PTR, DWORD) {
    ChooserDriver& self = *current;
    HWND tree = FindWindowExA(chooser, nullptr, "SysTreeView32", nullptr);
    if (!tree) return;
    auto* const caret = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    if (self.treeRoot.empty()) {
      self.selectedAtOpen = TreeItemText(tree, caret);
      self.treeRoot = TreeItemText(tree, reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)));
      self.title = FindTitle(chooser);
    }
    if (caret && TreeItemText(tree, caret) == self.expectedName) {
      self.selected = true;
      self.okEnabled = IsWindowEnabled(GetDlgItem(chooser, IDOK)) != FALSE;
      KillTimer(chooser, kTimer);
      // Posted as the button's command: with a folder outside the file
      // system the OK button is disabled, and the command still confirms.
      PostMessageA(chooser, WM_COMMAND, self.button, 0);
    } else if (GetTickCount() - self.openedAt > kTimeoutMs) {
      KillTimer(chooser, kTimer);
      PostMessageA(chooser, WM_COMMAND, IDCANCEL, 0);
    } else if (self.item) {
      SendMessageA(chooser, BFFM_SETSELECTIONA, FALSE, reinterpret_cast<LPARAM>(self.item));
    } else {
      SendMessageA(chooser, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(self.path.c_str()));
    }
  }

  // The instruction text: the chooser's static that holds any text.
  static std::string FindTitle(HWND chooser) {
    std::string found;
    EnumChildWindows(chooser, &ChooserDriver::TakeStaticText, reinterpret_cast<LPARAM>(&found));
    return found;
  }
  static BOOL CALLBACK TakeStaticText(HWND child, LPARAM found) {
    char className[32] = "";
    GetClassNameA(child, className, sizeof className);
    const std::string text = WindowText(child);
    if (std::string(className) != "Static" || text.empty()) return TRUE;
    *reinterpret_cast<std::string*>(found) = text;
    return FALSE;
  }
};
thread_local ChooserDriver* ChooserDriver::current = nullptr;

// Stands in for the two shell calls where the shell cannot give the path
// a case needs: it records the request and hands back a fixed path.
struct SeamedChooser {
  BROWSEINFOA request = {};
  const char* path = nullptr;
  static thread_local SeamedChooser* current;

  static PIDLIST_ABSOLUTE Browse(BROWSEINFOA* request) {
    current->request = *request;
    // An empty item list, released by the caller as the shell's would be.
    return static_cast<PIDLIST_ABSOLUTE>(CoTaskMemAlloc(sizeof(USHORT)));
  }
  static BOOL GetPath(PCIDLIST_ABSOLUTE, char* path) {
    std::snprintf(path, MAX_PATH, "%s", current->path);  // the shell's call fills MAX_PATH bytes at most
    return TRUE;
  }
};
thread_local SeamedChooser* SeamedChooser::current = nullptr;

class AidsTest : public MainWindowFixture {
 protected:
  std::string Text(int id) const { return WindowText(Item(id)); }
  LRESULT Bar(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return SendMessageA(Item(IDC_PROGRESS), message, wParam, lParam);
  }

  TestDir dir;
};

TEST_F(AidsTest, DropOnTheDirectoryFieldTakesTheFirstItemAndNothingElse) {
  const std::string file = dir / "a.txt";
  MakeFile(file);
  const std::string longPath = "C:\\" + std::string(300, 'd');
  struct Row {
    const char* name;
    int target;  // 0: the window itself
    std::vector<std::string> items;
    std::string expected;
  } rows[] = {
      {"one folder", IDC_EDIT_DIR, {dir.path()}, dir.path()},
      {"several items", IDC_EDIT_DIR, {file, dir.path(), "C:\\third"}, file},
      {"a file", IDC_EDIT_DIR, {file}, file},
      {"a path beyond 259 bytes", IDC_EDIT_DIR, {longPath}, longPath.substr(0, 259)},
      {"onto the window beside the field", 0, {dir.path()}, kBefore},
      {"onto the search field", IDC_EDIT_SEARCH, {dir.path()}, kBefore},
  };
  InWindow([&] {
    for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      SetWindowTextA(Item(IDC_EDIT_DIR), kBefore);
      SetWindowTextA(Item(IDC_EDIT_SEARCH), "IMG");
      SetWindowTextA(Item(IDC_EDIT_REPLACE), "pic");
      SetFocus(Item(IDC_EDIT_REPLACE));
      HWND target = row.target ? Item(row.target) : dlg.m_hWnd;
      const HDROP drop = MakeDrop(row.items);

      const LRESULT answer = SendMessageA(target, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);

      EXPECT_EQ(row.expected, Text(IDC_EDIT_DIR));
      EXPECT_EQ("IMG", Text(IDC_EDIT_SEARCH));
      EXPECT_EQ("pic", Text(IDC_EDIT_REPLACE));
      EXPECT_EQ(Item(IDC_EDIT_REPLACE), GetFocus());
      EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(dlg.m_hWnd, IDC_CHECK_NOREPLACE));
      EXPECT_TRUE(catcher.caught.empty());
      if (row.target == IDC_EDIT_DIR) {
        EXPECT_EQ(0, answer);
        EXPECT_EQ(0u, GlobalSize(drop)) << "the field releases the drop";
      } else {
        EXPECT_NE(0u, GlobalSize(drop)) << "nothing took the drop";
        GlobalFree(drop);
      }
    }
  });
}

TEST_F(AidsTest, ChooserFillsTheFieldOrLeavesItAsItWas) {
  const std::string folder = dir / "chosen";
  MakeDirectory(folder);
  const std::string omote = dir / "表";
  MakeDirectory(omote);
  ASSERT_EQ("\x95\x5C", omote.substr(omote.size() - 2)) << "表 ends in the byte of a backslash";
  PIDLIST_ABSOLUTE myComputer = nullptr;
  ASSERT_EQ(S_OK, SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &myComputer));
  PIDLIST_ABSOLUTE desktop = nullptr;
  ASSERT_EQ(S_OK, SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &desktop));
  const std::string desktopName = DisplayName(desktop);
  CoTaskMemFree(desktop);

  struct Row {
    const char* name;
    std::string path;
    PIDLIST_ABSOLUTE item;
    int button;
    std::string expected;  // the field afterwards
    bool pathError;        // the warning box follows
  } rows[] = {
      {"a folder", folder, nullptr, IDOK, folder, false},
      {"a drive root", "Z:\\", nullptr, IDOK, "Z:", false},
      {"a folder ending in 表", omote, nullptr, IDOK, omote, false},
      {"cancelled", folder, nullptr, IDCANCEL, kBefore, false},
      {"a folder outside the file system", "", myComputer, IDOK, kBefore, true},
  };
  catcher.closeCaught = false;
  InWindow([&] {
    for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      SetWindowTextA(Item(IDC_EDIT_DIR), kBefore);
      catcher.caught.clear();
      ChooserDriver driver;
      driver.path = row.path;
      driver.item = row.item;
      driver.button = row.button;
      catcher.onOpen = [&](HWND window, const CaughtDialog& caught) {
        if (caught.messageBox) {
          PostMessageA(window, WM_COMMAND, IDOK, 0);
        } else {
          driver.Start(window);
        }
      };

      Click(dlg.m_hWnd, IDC_BUTTON_BROWSE);

      ASSERT_LE(1u, catcher.caught.size());
      const CaughtDialog& chooser = catcher.caught[0];
      EXPECT_FALSE(chooser.messageBox);
      EXPECT_EQ(dlg.m_hWnd, chooser.owner);
      EXPECT_EQ("フォルダの選択", driver.title);
      EXPECT_EQ(desktopName, driver.treeRoot) << "the whole namespace, from the desktop down";
      EXPECT_EQ("(nothing)", driver.selectedAtOpen) << "no folder preselected";
      ASSERT_TRUE(driver.selected) << "the chooser never showed " << driver.expectedName << " selected";
      EXPECT_EQ(!row.item, driver.okEnabled) << "only folders of the file system can be confirmed";

      EXPECT_EQ(row.expected, Text(IDC_EDIT_DIR));
      const int focus = row.button == IDOK && !row.pathError ? IDC_EDIT_SEARCH : IDC_BUTTON_BROWSE;
      EXPECT_EQ(Item(focus), GetFocus());
      if (row.pathError) {
        ASSERT_EQ(2u, catcher.caught.size());
        const CaughtDialog& box = catcher.caught[1];
        EXPECT_TRUE(box.messageBox);
        EXPECT_EQ("ディレクトリ選択エラー", box.text);
        EXPECT_EQ("ディレクトリ選択エラー", box.caption);
        EXPECT_EQ(MB_ICONWARNING, box.icon);
        EXPECT_EQ(dlg.m_hWnd, box.owner);
      } else {
        EXPECT_EQ(1u, catcher.caught.size());
      }
    }
  });
  CoTaskMemFree(myComputer);
}

TEST_F(AidsTest, ChosenPathLosesOneTrailingBackslashJudgedOnCharacters) {
  // The shell's chooser only returns a trailing backslash for a drive
  // root; these paths come through the seam around its two calls.
  struct Row {
    const char* name;
    const char* path;
    const char* expected;
  } rows[] = {
      {"two backslashes", "C:\\pics\\\\", "C:\\pics\\"},
      {"表, then a backslash", "C:\\表\\", "C:\\表"},
      {"ソ at the end", "C:\\ソ", "C:\\ソ"},
  };
  InWindow([&] {
    for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      SeamedChooser seam;
      seam.path = row.path;
      SeamedChooser::current = &seam;
      char buffer[261] = {};

      EXPECT_EQ(0, BrowseForDirectory(buffer, {&SeamedChooser::Browse, &SeamedChooser::GetPath}));

      EXPECT_EQ(std::string(row.expected), buffer);
      EXPECT_EQ(dlg.m_hWnd, seam.request.hwndOwner);
      EXPECT_EQ(nullptr, seam.request.pidlRoot);
      EXPECT_EQ(buffer, seam.request.pszDisplayName);
      EXPECT_EQ(std::string("フォルダの選択"), seam.request.lpszTitle);
      EXPECT_EQ(static_cast<UINT>(BIF_RETURNONLYFSDIRS), seam.request.ulFlags);
      EXPECT_EQ(nullptr, seam.request.lpfn);
      EXPECT_EQ(0, seam.request.lParam);
      SeamedChooser::current = nullptr;
    }
  });
}

TEST_F(AidsTest, StepMessageStepsTheBarByItsStepSizeAndWrapsPastTheTop) {
  InWindow([&] {
    Bar(PBM_SETRANGE32, 0, 5);
    Bar(PBM_SETSTEP, 2);
    Bar(PBM_SETPOS, 0);
    for (int expected : {2, 4}) {
      SCOPED_TRACE("to " + std::to_string(expected));
      EXPECT_EQ(0, Bar(UM_PROGRESS_STEP)) << "answered by the bar itself, not by the system's step";
      EXPECT_EQ(expected, Bar(PBM_GETPOS));
    }
    // The system's own stepping rule, on a plain bar in the same state.
    HWND plain = CreateWindowA(PROGRESS_CLASSA, "", WS_POPUP, 0, 0, 100, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, plain);
    SendMessageA(plain, PBM_SETRANGE32, 0, 5);
    SendMessageA(plain, PBM_SETSTEP, 2, 0);
    SendMessageA(plain, PBM_SETPOS, 4, 0);
    SendMessageA(plain, PBM_STEPIT, 0, 0);
    const LRESULT wrapped = SendMessageA(plain, PBM_GETPOS, 0, 0);
    DestroyWindow(plain);

    Bar(UM_PROGRESS_STEP);
    EXPECT_EQ(wrapped, Bar(PBM_GETPOS));
    EXPECT_LT(Bar(PBM_GETPOS), 2) << "past the top it starts again from the bottom";
  });
}

TEST_F(AidsTest, BarEndsAtTheCountOfFilesExaminedAnew) {
  // Four target files; the hidden file and the directory are no targets.
  for (const char* name : {"a1.txt", "a2.txt", "a3.txt", "b3.txt", "a_hidden.txt"}) MakeFile(dir / name);
  MakeHidden(dir / "a_hidden.txt");
  MakeDirectory(dir / "a_dir");
  // a1.txt met again under its new name is passed over, with no step.
  // Wine reads a whole directory when its listing starts, so a test cannot
  // make the real listing meet a renamed file; the test's medium adds the
  // entry behind the real ones (at the count, before the rename, it does
  // not exist yet and is no target).
  const MetAgain extras({"b1.txt"});
  int top = -1, pos = -1;
  catcher.onOpen = [&](HWND, const CaughtDialog&) {
    top = static_cast<int>(Bar(PBM_GETRANGE, FALSE));
    pos = static_cast<int>(Bar(PBM_GETPOS));
  };
  InWindow([&] {
    SetWindowTextA(Item(IDC_EDIT_DIR), dir.path().c_str());
    SetWindowTextA(Item(IDC_EDIT_SEARCH), "a");
    SetWindowTextA(Item(IDC_EDIT_REPLACE), "b");
    // What the bar is sent: the pass's step message, which only the bar of
    // the window answers (a plain bar would take a plain step message too).
    SentMessages toBar(Item(IDC_PROGRESS));

    Click(dlg.m_hWnd, IDOK);

    ASSERT_EQ(1u, catcher.caught.size());
    EXPECT_EQ("置換ファイル数             ：    2\n置換失敗ファイル数       ：    1", catcher.caught[0].text)
        << "a3.txt fails: b3.txt is taken";
    EXPECT_EQ(4, top);
    EXPECT_EQ(4, pos) << "a1, a2, a3 and b3 get a step each";
    EXPECT_EQ(4, toBar.Count(UM_PROGRESS_STEP, true)) << "one step message each, both parameters 0";
    EXPECT_EQ(toBar.Count(UM_PROGRESS_STEP), toBar.Count(PBM_STEPIT)) << "and the bar's own step for each, no other";
    EXPECT_EQ(0, Bar(PBM_GETPOS));
  });
}

}  // namespace
