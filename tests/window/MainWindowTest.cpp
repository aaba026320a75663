// The main window and the About box, driven in process with real messages.

#include <gtest/gtest.h>

#include <vector>

#include "IconPixels.h"
#include "LockHolder.h"
#include "RenameDlg.h"
#include "WindowHarness.h"
#include "resource.h"

namespace {

// Sent straight to a window in the F1 test below, so that no key press has to be simulated.
constexpr UINT WM_KEYF1 = 0x004D;

using MainWindowTest = MainWindowFixture;

// What the window opens with. One process for each row, as the program has
// one main window in its life: a second dialog of the same thread gets its
// activation, and with it its focus, differently under Wine.
struct OpeningRow {
  // Becomes the tail of the test's name, so it must be unique among the rows and hold nothing but
  // letters, digits and underscores.
  const char* name;
  const char* version;  // nullptr: nothing stored
  const char* dir;
  // Written as a REG_DWORD, and only when version is not null; 0xFFFFFFFF is the bit pattern of
  // -1.
  DWORD mode;
  const char* expectedDir;
  // Control expected to hold the focus: the directory field when it opens empty, otherwise the
  // search field.
  int focus;
  int checked;
};

// The rows pin down two choices. Mode 0 selects the first radio button, while 1, 2 and 0xFFFFFFFF
// select the other one. A version of "0.01" discards the whole section: C:\pics and mode 1 are
// stored, yet the window must open as if nothing were.
const OpeningRow kOpeningRows[] = {
    {"NothingRemembered", nullptr, nullptr, 0, "", IDC_EDIT_DIR, IDC_RADIO_FIRSTONLY},
    {"DirectoryAndMode0", "0.02", "C:\\pics", 0, "C:\\pics", IDC_EDIT_SEARCH, IDC_RADIO_FIRSTONLY},
    {"Mode1", "0.02", "C:\\pics", 1, "C:\\pics", IDC_EDIT_SEARCH, IDC_RADIO_REPLACEALL},
    {"Mode2", "0.02", "C:\\pics", 2, "C:\\pics", IDC_EDIT_SEARCH, IDC_RADIO_REPLACEALL},
    {"ModeMinus1", "0.02", "", 0xFFFFFFFF, "", IDC_EDIT_DIR, IDC_RADIO_REPLACEALL},
    {"RejectedVersion", "0.01", "C:\\pics", 1, "", IDC_EDIT_DIR, IDC_RADIO_FIRSTONLY},
};

class OpeningTest : public MainWindowTest, public ::testing::WithParamInterface<OpeningRow> {};

TEST_P(OpeningTest, ShowsTheRememberedDirectoryAndMode) {
  const OpeningRow& row = GetParam();
  // The values have to be stored before Run opens the dialog. A row with a null version writes
  // nothing, so its dir and mode play no part.
  if (row.version) {
    const std::string appName = app.m_strAppName.str();
    registry.SetString(appName, "VERSION", row.version);
    registry.SetString(appName, "DIR_PATH", row.dir);
    registry.SetDword(appName, "MODE", row.mode);
  }
  // RunModal holds the first step back until the dialog is the active window, up to a limit; the
  // focus check below depends on that.
  const ModalRun run = Run({[&] {
    HWND hwnd = dlg.m_hWnd;
    EXPECT_EQ(std::string(row.expectedDir), WindowText(GetDlgItem(hwnd, IDC_EDIT_DIR)));
    EXPECT_EQ(GetDlgItem(hwnd, row.focus), GetFocus()) << "focus on " << GetDlgCtrlID(GetFocus());
    const int other = row.checked == IDC_RADIO_FIRSTONLY ? IDC_RADIO_REPLACEALL : IDC_RADIO_FIRSTONLY;
    EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(hwnd, row.checked));
    EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(hwnd, other));
    // Nothing else is set.
    EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(hwnd, IDC_CHECK_NOREPLACE));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(hwnd, IDC_EDIT_REPLACE)));
    EXPECT_EQ("", WindowText(GetDlgItem(hwnd, IDC_EDIT_SEARCH)));
    EXPECT_EQ(0, SendDlgItemMessageA(hwnd, IDC_PROGRESS, PBM_GETPOS, 0, 0));
    EXPECT_EQ(reinterpret_cast<LRESULT>(dlg.m_hIcon), SendMessageA(hwnd, WM_GETICON, ICON_BIG, 0));
    EXPECT_EQ(reinterpret_cast<LRESULT>(dlg.m_hIcon), SendMessageA(hwnd, WM_GETICON, ICON_SMALL, 0));
    // Without this the dialog would stay up until RunModal's timeout and the result would be
    // kTimedOut.
    dlg.EndDialog(IDCANCEL);
  }});
  EXPECT_EQ(IDCANCEL, run.result);
}

// The generator uses the row's name instead of its index, which gives
// Rows/OpeningTest.ShowsTheRememberedDirectoryAndMode/Mode1. A single row can thus be picked by a
// filter and run in a process of its own.
INSTANTIATE_TEST_SUITE_P(Rows, OpeningTest, ::testing::ValuesIn(kOpeningRows),
                         [](const ::testing::TestParamInfo<OpeningRow>& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, WindowMenuGainsTheAboutItemAndGraysThreeItems) {
  Run({[&] {
    // FALSE returns the window's own copy of the menu; TRUE would reset it to the default and lose
    // the changes under test.
    HMENU menu = GetSystemMenu(dlg.m_hWnd, FALSE);
    ASSERT_NE(nullptr, menu);
    const int count = GetMenuItemCount(menu);
    // Positions 0 to 4 are checked below, and the separator and the About item take the last two
    // places, so 5 + 2 = 7 is the least that keeps them apart. A failed ASSERT leaves just this
    // lambda, and the dialog is then ended by the timeout.
    ASSERT_GE(count, 7);
    EXPECT_EQ(IDM_ABOUTBOX, static_cast<int>(GetMenuItemID(menu, count - 1)));
    char text[64] = "";
    GetMenuStringA(menu, count - 1, text, sizeof text, MF_BYPOSITION);
    EXPECT_EQ(std::string("ﾊﾞｰｼﾞｮﾝ情報..."), text);
    EXPECT_TRUE(GetMenuState(menu, count - 2, MF_BYPOSITION) & MF_SEPARATOR);
    for (int position : {0, 2, 4}) {
      SCOPED_TRACE("position " + std::to_string(position));
      EXPECT_TRUE(GetMenuState(menu, position, MF_BYPOSITION) & MF_GRAYED);
    }
    for (int position : {1, 3}) {
      SCOPED_TRACE("position " + std::to_string(position));
      EXPECT_FALSE(GetMenuState(menu, position, MF_BYPOSITION) & MF_GRAYED);
    }
    dlg.EndDialog(IDCANCEL);
  }});
}

TEST_F(MainWindowTest, WindowMenuCommandsOpenTheAboutBoxAndCloseCloses) {
  const ModalRun run = Run({
      [&] {
        // Windows uses the low four bits of a system command itself, so a handler has to mask them
        // off: 16 to 31 all become 16 under 0xFFF0, while 32 stays 32. These 16 sends and the Help
        // menu's command below make the 17 boxes expected.
        for (UINT id = 16; id <= 31; ++id) SendMessageA(dlg.m_hWnd, WM_SYSCOMMAND, id, 0);
        SendMessageA(dlg.m_hWnd, WM_COMMAND, ID_HELP_ABOUT, 0);
        ASSERT_EQ(17u, catcher.caught.size());
        for (const CaughtDialog& caught : catcher.caught) {
          EXPECT_EQ("ﾊﾞｰｼﾞｮﾝ情報", caught.caption);
          EXPECT_EQ(dlg.m_hWnd, caught.owner) << "centred over its owner, the main window";
          EXPECT_FALSE(caught.messageBox);
        }
        SendMessageA(dlg.m_hWnd, WM_SYSCOMMAND, 32, 0);
        EXPECT_EQ(17u, catcher.caught.size()) << "32 is no About command";
        // Ends the modal loop from within this step, so the second step runs just when the window
        // has wrongly survived.
        SendMessageA(dlg.m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      },
      [] { ADD_FAILURE() << "the close command did not close the window"; },
  });
  EXPECT_EQ(IDCANCEL, run.result);
}

// Whether `inner` stands centred in `outer`, to a pixel.
::testing::AssertionResult Centred(const RECT& inner, const RECT& outer) {
  // Left plus right is twice the centre, which avoids halves; the differences are therefore twice
  // the offset, and 2 stands for one pixel. An inner span of 10 to 31 in an outer one of 0 to 40
  // gives 41 - 40 = 1 and passes; an offset of two pixels gives 4 and fails.
  const int dx = (inner.left + inner.right) - (outer.left + outer.right);
  const int dy = (inner.top + inner.bottom) - (outer.top + outer.bottom);
  if (dx >= -2 && dx <= 2 && dy >= -2 && dy <= 2) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "off the centre by " << dx / 2 << ", " << dy / 2;
}

TEST_F(MainWindowTest, OpensCentredOnTheScreenAndTheAboutBoxOverIt) {
  Run({[&] {
    RECT area, main;
    // The work area leaves out the taskbar, so its centre can differ from that of the full screen.
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    GetWindowRect(dlg.m_hWnd, &main);
    EXPECT_TRUE(Centred(main, area)) << "the main window on the screen";
    RECT about = {};
    // The rectangle is taken while the box is open, as the catcher has it closed before the send
    // below returns. If no box opens, about stays all zero and the centring check reports it.
    catcher.onOpen = [&](HWND box, const CaughtDialog&) { GetWindowRect(box, &about); };
    SendMessageA(dlg.m_hWnd, WM_COMMAND, ID_HELP_ABOUT, 0);
    EXPECT_TRUE(Centred(about, main)) << "the About box over the main window";
    dlg.EndDialog(IDCANCEL);
  }});
}

TEST_F(MainWindowTest, CheckBoxSwitchesTheReplacementFieldAndKeepsItsText) {
  Run({[&] {
    SetWindowTextA(Item(IDC_EDIT_REPLACE), "keep");
    // BM_CLICK toggles the box and notifies the dialog before it returns, so the field's state can
    // be checked at once.
    Click(dlg.m_hWnd, IDC_CHECK_NOREPLACE);
    EXPECT_FALSE(IsWindowEnabled(Item(IDC_EDIT_REPLACE)));
    EXPECT_EQ("keep", WindowText(Item(IDC_EDIT_REPLACE)));
    Click(dlg.m_hWnd, IDC_CHECK_NOREPLACE);
    EXPECT_TRUE(IsWindowEnabled(Item(IDC_EDIT_REPLACE)));
    EXPECT_EQ("keep", WindowText(Item(IDC_EDIT_REPLACE)));
    dlg.EndDialog(IDCANCEL);
  }});
}

TEST_F(MainWindowTest, EscAndTheExitButtonClose) {
  struct Way {
    const char* name;
    // Esc is posted, not sent, because a dialog's keyboard handling sees only messages that its
    // loop takes from the queue.
    std::function<void(HWND)> close;
  } ways[] = {
      {"Esc", [](HWND hwnd) { PostMessageA(GetFocus() ? GetFocus() : hwnd, WM_KEYDOWN, VK_ESCAPE, 0x00010001); }},
      {"the Exit button", [](HWND hwnd) { Click(hwnd, IDCANCEL); }},
      {"the File menu's Exit", [](HWND hwnd) { PostMessageA(hwnd, WM_COMMAND, ID_FILE_EXIT, 0); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    // A dialog that has ended is not reused; a fresh object for each way starts from the same
    // state.
    CRenameDlg each;
    app.m_pMainWnd = &each;
    // The two empty steps give a posted message further turns of the loop in which to arrive. One
    // or two steps run means that the window closed in time; a third means that it was still open.
    const ModalRun run = RunModal(each, {[&] { way.close(each.m_hWnd); }, [] {}, [] {}});
    EXPECT_EQ(IDCANCEL, run.result);
    EXPECT_LT(run.stepsRun, 3u);
  }
}

TEST_F(MainWindowTest, FrameworkRefusesACloseWhileTheCancelButtonIsDisabled) {
  // A dialog of the framework alone, whose cancel hook always ends it:
  // only the framework's close rule can keep it open (Wine has no such
  // rule, and the main window's own hook refuses too during a pass).
  CDialog plain(IDD_NOMVANE_DIALOG);
  // SetUp exempts just dlg. Without this the catcher would take the plain dialog for a box opened
  // by the code under test and post IDOK to it.
  catcher.Ignore(&plain);
  app.m_pMainWnd = &plain;
  const ModalRun run = RunModal(plain, {
      [&] {
        // The close is tried both as the system command and as a bare WM_CLOSE. That the second
        // step runs at all shows that neither ended the dialog.
        EnableWindow(GetDlgItem(plain.m_hWnd, IDCANCEL), FALSE);
        SendMessageA(plain.m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        SendMessageA(plain.m_hWnd, WM_CLOSE, 0, 0);
      },
      [&] {
        EXPECT_TRUE(IsWindowVisible(plain.m_hWnd)) << "the dialog stays";
        EnableWindow(GetDlgItem(plain.m_hWnd, IDCANCEL), TRUE);
        SendMessageA(plain.m_hWnd, WM_CLOSE, 0, 0);
      },
      [] { ADD_FAILURE() << "the close with the button enabled did not close the dialog"; },
  });
  EXPECT_EQ(2u, run.stepsRun) << "the close while disabled ended the dialog";
  EXPECT_EQ(IDCANCEL, run.result);
}

TEST_F(MainWindowTest, NoCloseWhileTheExitButtonIsDisabled) {
  const ModalRun run = Run({
      [&] {
        // Covers four routes: the system command, WM_CLOSE, the File menu's Exit and the cancel
        // command. The last is sent as a command, since a disabled button takes no click.
        EnableWindow(Item(IDCANCEL), FALSE);
        SendMessageA(dlg.m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        SendMessageA(dlg.m_hWnd, WM_CLOSE, 0, 0);
        SendMessageA(dlg.m_hWnd, WM_COMMAND, ID_FILE_EXIT, 0);
        SendMessageA(dlg.m_hWnd, WM_COMMAND, IDCANCEL, 0);
      },
      [&] {
        EXPECT_TRUE(IsWindowVisible(dlg.m_hWnd)) << "the window stays";
        EnableWindow(Item(IDCANCEL), TRUE);
        SendMessageA(dlg.m_hWnd, WM_CLOSE, 0, 0);
      },
      [] { ADD_FAILURE() << "the close after the pass did not close the window"; },
  });
  EXPECT_EQ(2u, run.stepsRun);
  EXPECT_EQ(IDCANCEL, run.result);
}

TEST_F(MainWindowTest, CloseRemovesALeftOverJournal) {
  // SetUp has made temp the temporary directory, so this is the path at which the window looks for
  // its journal.
  const std::string journal = temp / "_____tmp_____";
  MakeFile(journal, "C:\\x\\a.txt\r\n");
  const ModalRun run = Run({[&] { Click(dlg.m_hWnd, IDCANCEL); }, [] {}});
  EXPECT_EQ(IDCANCEL, run.result);
  EXPECT_FALSE(Exists(journal));
}

TEST_F(MainWindowTest, CloseKeepsTheJournalOfAnotherCopysRunningPass) {
  const std::string journal = temp / "_____tmp_____";
  MakeFile(journal, "C:\\x\\a.txt\r\n");
  // Declared before the run and alive until the end of the test, so it spans both the close and
  // the read of the file afterwards.
  LockHolder other(journal);
  const ModalRun run = Run({[&] { Click(dlg.m_hWnd, IDCANCEL); }, [] {}});
  EXPECT_EQ(IDCANCEL, run.result) << "the window closes all the same";
  EXPECT_EQ("C:\\x\\a.txt\r\n", ReadWholeFile(journal)) << "the other pass still needs its journal";
}

TEST_F(MainWindowTest, JournalThatCannotBeRemovedKeepsTheWindowOpen) {
  const std::string journal = temp / "_____tmp_____";
  // A directory under the journal's name cannot be deleted as a file; Windows answers with access
  // denied, which is the error the box must show.
  MakeDirectory(journal);
  const ModalRun run = Run({
      [&] { Click(dlg.m_hWnd, IDCANCEL); },
      [&] {
        // The catcher has already answered the box with IDOK, so the step finds its record and the
        // window open again.
        ASSERT_EQ(1u, catcher.caught.size());
        const CaughtDialog& box = catcher.caught[0];
        EXPECT_TRUE(box.messageBox);
        EXPECT_EQ(app.m_strAppName.str(), box.caption);
        EXPECT_EQ(MB_ICONERROR, box.icon);
        EXPECT_EQ(dlg.m_hWnd, box.owner);
        EXPECT_EQ("無題のﾌｧｲﾙ へのｱｸｾｽは拒否されました。", box.text);
        EXPECT_TRUE(IsWindowVisible(dlg.m_hWnd));
        // Every further attempt repeats the removal; once it can, it closes.
        RemoveDirectoryA(journal.c_str());
        Click(dlg.m_hWnd, IDCANCEL);
      },
      [] { ADD_FAILURE() << "the window did not close"; },
  });
  EXPECT_EQ(IDCANCEL, run.result);
}

TEST_F(MainWindowTest, F1AsksForTheHelpContextOfItsDialog) {
  Run({[&] {
    // Goes to the control with the focus, as the key would, so the request has to find its way
    // from there to the dialog. TestApp::WinHelp records the call.
    SendMessageA(GetFocus(), WM_KEYF1, 0, 0);
    ASSERT_EQ(1u, app.helpCalls.size());
    // The context is 0x20000 plus a number that differs by dialog: 102 here and 100 for the About
    // box below.
    EXPECT_EQ(0x20000u + 102, app.helpCalls[0].data);
    EXPECT_EQ(static_cast<UINT>(HELP_CONTEXT), app.helpCalls[0].command);

    // With Shift, Ctrl or Alt held, F1 does nothing.
    for (int key : {VK_SHIFT, VK_CONTROL, VK_MENU}) {
      SCOPED_TRACE("key " + std::to_string(key));
      BYTE state[256];
      GetKeyboardState(state);
      // The high bit of a key's entry marks it as held down. The table belongs to this thread, so
      // the bit is cleared again below before the next key is tried.
      state[key] |= 0x80;
      SetKeyboardState(state);
      SendMessageA(GetFocus(), WM_KEYF1, 0, 0);
      state[key] &= ~0x80;
      SetKeyboardState(state);
      EXPECT_EQ(1u, app.helpCalls.size());
    }

    // F1 in the About box asks for the About box's context.
    catcher.onOpen = [](HWND about, const CaughtDialog&) {
      // Posted from onOpen, it is queued ahead of the IDOK that the catcher posts once onOpen
      // returns, so the box handles F1 before it closes.
      PostMessageA(GetDlgItem(about, IDOK), WM_KEYF1, 0, 0);
    };
    SendMessageA(dlg.m_hWnd, WM_COMMAND, ID_HELP_ABOUT, 0);
    ASSERT_EQ(2u, app.helpCalls.size());
    EXPECT_EQ(0x20000u + 100, app.helpCalls[1].data);
    dlg.EndDialog(IDCANCEL);
  }});
}

TEST_F(MainWindowTest, MinimizedWindowDrawsItsIconCentred) {
  // With a 32-pixel icon, a client size of 36 leaves 4 pixels and gives 2; 37 leaves 5, and the
  // half is rounded up to 3; 30 is 2 too small and gives 0, not -1.
  struct Row {
    int size;
    int expected;
  } rows[] = {{36, 2}, {37, 3}, {30, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE("client " + std::to_string(row.size));
    const POINT at = IconPosition(RECT{0, 0, row.size, row.size}, 32, 32);
    EXPECT_EQ(row.expected, at.x);
    EXPECT_EQ(row.expected, at.y);
  }
  Run({[&] {
    EXPECT_EQ(reinterpret_cast<LRESULT>(dlg.m_hIcon), SendMessageA(dlg.m_hWnd, WM_QUERYDRAGICON, 0, 0));
    {
      // Minimized for real, the window paints as a minimized one: it has
      // its icon's background erased. Its client area is empty, so only a
      // redraw of its frame too brings a paint at all.
      SentMessages toWindow(dlg.m_hWnd);
      ShowWindow(dlg.m_hWnd, SW_MINIMIZE);
      EXPECT_TRUE(IsIconic(dlg.m_hWnd));
      // RDW_UPDATENOW has the paint done before the call returns, so the count below is complete.
      RedrawWindow(dlg.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
      EXPECT_EQ(1, toWindow.Count(WM_ICONERASEBKGND)) << "sent by the paint handler";
      for (const SentMessages::Sent& sent : toWindow.sent) {
        if (sent.message == WM_ICONERASEBKGND) {
          EXPECT_NE(0u, sent.wParam) << "with its paint context";
        }
      }
      ShowWindow(dlg.m_hWnd, SW_RESTORE);
    }
    // A minimized window has no client area here (Wine shows a caption of
    // 160 x 24 pixels, as Windows does since 95), so what the handler draws
    // cannot be seen. Made minimized by its style alone, with its controls
    // hidden as minimizing hides them, the window keeps its client area, and
    // the icon the handler draws there is read back: the paint context of a
    // minimized window counts from the window's corner.
    std::vector<HWND> controls;
    for (HWND child = GetWindow(dlg.m_hWnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      // Remembers just the controls that were visible, so that those hidden from the start are not
      // shown at the end.
      if (IsWindowVisible(child)) controls.push_back(child);
      ShowWindow(child, SW_HIDE);
    }
    const LONG style = GetWindowLongA(dlg.m_hWnd, GWL_STYLE);
    SetWindowLongA(dlg.m_hWnd, GWL_STYLE, style | WS_MINIMIZE);
    EXPECT_TRUE(IsIconic(dlg.m_hWnd));
    RECT client;
    GetClientRect(dlg.m_hWnd, &client);
    RedrawWindow(dlg.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // The same calculation as in the rows above, now with the system's icon size and the real
    // client area.
    const POINT at = IconPosition(client, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
    HDC window = GetWindowDC(dlg.m_hWnd);
    const std::vector<DWORD> shown = PixelsAt(window, at);
    ReleaseDC(dlg.m_hWnd, window);
    const std::vector<DWORD> icon = IconPixels(dlg.m_hIcon, shown[0]);
    int differing = 0;
    for (size_t i = 0; i < icon.size(); ++i) differing += shown[i] != icon[i] ? 1 : 0;
    EXPECT_EQ(0, differing) << "pixels that are not the icon's at " << at.x << ", " << at.y;
    // The style goes back before the controls reappear, so the dialog ends as an ordinary restored
    // window.
    SetWindowLongA(dlg.m_hWnd, GWL_STYLE, style);
    for (HWND control : controls) ShowWindow(control, SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(dlg.m_hWnd));
    dlg.EndDialog(IDCANCEL);
  }});
}

}  // namespace
