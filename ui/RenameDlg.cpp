/*
 * Runs the main dialog from setup to close. The message map routes menu, button and paint messages
 * to the handlers, and DoDataExchange ties the control members to the template, which must happen
 * before a handler uses them. OnInitDialog then restores the saved directory and replace mode.
 * Closing passes through OnCancel, which refuses while a pass runs and otherwise clears a leftover
 * journal before the dialog ends.
 */
#include "RenameDlg.h"

#include "AboutBox.h"
#include "File.h"
#include "Journal.h"
#include "PassLock.h"
#include "Settings.h"
#include "ResourceString.h"
#include "resource.h"

POINT IconPosition(const RECT& client, int iconWidth, int iconHeight) {
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  // The added 1 rounds an odd positive gap up: a 37-pixel width with a 32-pixel icon gives 6 / 2 =
  // 3. An icon one or two pixels too large still lands at 0.
  return {(width - iconWidth + 1) / 2, (height - iconHeight + 1) / 2};
}

CRenameDlg::CRenameDlg(CWnd* parent)
    : CDialog(IDD_NOMVANE_DIALOG, parent),
      m_hIcon(::LoadIconA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MAINFRAME))) {}

const MessageMap* CRenameDlg::GetMessageMap() const {
  static const MessageMapEntry entries[] = {
      SysCommandEntry(&CRenameDlg::OnSysCommand),
      PaintEntry(&CRenameDlg::OnPaint),
      QueryDragIconEntry(&CRenameDlg::OnQueryDragIcon),
      CommandEntry(IDOK, &CRenameDlg::OnExecute),
      CommandEntry(IDC_BUTTON_BROWSE, &CRenameDlg::OnBrowse),
      CommandEntry(ID_FILE_EXIT, &CRenameDlg::OnFileExit),
      CommandEntry(IDC_CHECK_NOREPLACE, &CRenameDlg::OnNoReplace),
      CommandEntry(ID_HELP_ABOUT, &CRenameDlg::OnHelpAbout),
  };
  static const MessageMap map = {CDialog::GetMessageMap(), entries, sizeof entries / sizeof entries[0]};
  return &map;
}

void CRenameDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDCANCEL, m_btnExit);
  DDX_Control(pDX, IDOK, m_btnExecute);
  DDX_Control(pDX, IDC_PROGRESS, m_progress);
  DDX_Control(pDX, IDC_RADIO_REPLACEALL, m_radioReplaceAll);
  DDX_Control(pDX, IDC_RADIO_FIRSTONLY, m_radioFirstOnly);
  DDX_Control(pDX, IDC_CHECK_NOREPLACE, m_chkNoReplace);
  DDX_Control(pDX, IDC_EDIT_REPLACE, m_editReplace);
  DDX_Control(pDX, IDC_EDIT_SEARCH, m_editSearch);
  DDX_Control(pDX, IDC_EDIT_DIR, m_editDir);
}

BOOL CRenameDlg::OnInitDialog() {
  CDialog::OnInitDialog();

  // FALSE asks for this window's own copy of the menu, so the changes touch no other window. The
  // About items are appended at the end, which keeps the positions used below valid.
  if (HMENU systemMenu = GetSystemMenu(FALSE)) {
    const CString about = LoadResourceString(IDS_ABOUTBOX);
    if (!about.IsEmpty()) {
      ::AppendMenuA(systemMenu, MF_SEPARATOR, 0, nullptr);
      ::AppendMenuA(systemMenu, MF_STRING, IDM_ABOUTBOX, about);
    }
    // Restore, Size and Maximize on the standard window menu: the window
    // has a fixed size.
    for (int position : {0, 2, 4}) {
      ::EnableMenuItem(systemMenu, ::GetMenuItemID(systemMenu, position), MF_BYCOMMAND | MF_GRAYED);
    }
  }

  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);

  CString dir;
  int mode = 0;
  LoadSettings(dir, mode);
  if (!dir.IsEmpty()) {
    m_editDir.SetWindowText(dir);
    m_editSearch.SetFocus();
  } else {
    m_editDir.SetFocus();
  }
  (mode != 0 ? m_radioReplaceAll : m_radioFirstOnly).SetCheck(BST_CHECKED);
  // FALSE keeps the focus set above; TRUE would let the dialog manager move it to its default
  // control.
  return FALSE;
}

void CRenameDlg::OnSysCommand(UINT id, LPARAM) {
  // Windows uses the low four bits of a system command id itself, so they are masked off before
  // the comparison.
  if ((id & 0xFFF0) == IDM_ABOUTBOX) {
    ShowAboutBox();
  } else {
    Default();
  }
}

void CRenameDlg::OnPaint() {
  if (!IsIconic()) {
    Default();
    return;
  }
  CPaintDC dc(this);
  SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
  RECT client;
  GetClientRect(&client);
  const POINT at = IconPosition(client, ::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON));
  ::DrawIcon(dc.GetSafeHdc(), at.x, at.y, m_hIcon);
}

HCURSOR CRenameDlg::OnQueryDragIcon() { return m_hIcon; }

// Goes through OnCancel so that the menu's exit meets the same running-pass check and journal
// removal.
void CRenameDlg::OnFileExit() { OnCancel(); }

// Only the field is disabled; its text stays, and OnExecute does not read it while the box is
// checked.
void CRenameDlg::OnNoReplace() { m_editReplace.EnableWindow(m_chkNoReplace.GetCheck() != BST_CHECKED); }

void CRenameDlg::OnHelpAbout() { ShowAboutBox(); }

void CRenameDlg::ShowAboutBox() {
  CAboutBox about;
  about.DoModal();
}

void CRenameDlg::OnCancel() {
  // The running pass still reads and extends the journal: no close, from
  // whatever way it came, until the pass has ended.
  if (PassRunning()) {
    ::MessageBeep(MB_ICONWARNING);
    return;
  }
  // A journal left behind by an interrupted pass goes with the window. When
  // it cannot be removed, the file exception keeps the window open. The
  // journal of another copy's running pass stays: that copy holds the lock.
  CString journal;
  CPassLock lock;
  // The order matters: the lock must be won before the file is looked at or removed. If any test
  // fails, the removal is skipped and the window still closes.
  if (JournalPath(journal) && lock.TryAcquire(journal) && CFile::GetStatus(journal)) CFile::Remove(journal);
  CDialog::OnCancel();
}
