// The Execute command: checks the input, counts the target files, and runs
// the pass with its progress and result.

#include "File.h"
#include "history/Writer.h"
#include "RenameDlg.h"
#include "RenameJob.h"
#include "ResultText.h"
#include "Settings.h"
#include "TargetFiles.h"
#include "WinApp.h"
#include "WindowMedium.h"
#include "WindowTexts.h"
#include "resource.h"

namespace {

void ShowWarning(HWND owner, const CWarningText& warning) {
  ::MessageBoxA(owner, warning.text, warning.caption, MB_OK | MB_ICONWARNING);
}

// The window's progress relay: every file examined anew sends the step
// message to the main window's progress bar, which steps (nothing when the
// process has no main window).
class CWindowStepRelay : public CPassObserver {
 public:
  void OnExamined() override {
    const HWND main = AfxGetMainWndHandle();
    if (main) ::SendDlgItemMessageA(main, IDC_PROGRESS, UM_PROGRESS_STEP, 0, 0);
  }
};

// The window's pass: on the disk, recorded in the rename history, with the
// progress relay. A refused pass shows its box and leaves the counts as
// they were. A file error leaves by the exception, which the framework's
// message wrapper reports; the history's writer, ended by it, marks the
// entry stopped by a file error and writes its end line.
void RunPass(CRenameJob& job) {
  const std::unique_ptr<CPassMedium> disk = MakeWindowMedium();
  CHistoryWriter history(CHistorySubject{job.m_strDir, job.m_strSearch, job.m_strReplace, job.m_bReplaceAll != 0});
  CWindowStepRelay relay;
  CObserverPair both(history, relay);
  const PassOutcome outcome = job.RunOver(*disk, both);
  history.Finish();
  if (outcome == PassOutcome::journalUnplaceable) {
    ::MessageBoxA(nullptr, kJournalRefusal.text, kJournalRefusal.caption, MB_OK | MB_ICONERROR);
  } else if (outcome == PassOutcome::busy) {
    ::MessageBoxA(AfxGetMainWndHandle(), kBusyRefusal.text, kBusyRefusal.caption, MB_OK | MB_ICONWARNING);
  }
}

// Both buttons are disabled while the command works; on every way out,
// including a file error leaving the pass, the bar goes back to 0 (once a
// pass has been set up) and both buttons are enabled again, before the
// error is reported.
class BusyWindow {
 public:
  explicit BusyWindow(CRenameDlg& dlg) : m_dlg(dlg) {
    m_dlg.m_btnExecute.EnableWindow(FALSE);
    m_dlg.m_btnExit.EnableWindow(FALSE);
  }
  ~BusyWindow() {
    if (m_resetBar) m_dlg.m_progress.SetPos(0);
    m_dlg.m_btnExecute.EnableWindow(TRUE);
    m_dlg.m_btnExit.EnableWindow(TRUE);
  }
  BusyWindow(const BusyWindow&) = delete;
  BusyWindow& operator=(const BusyWindow&) = delete;

  void ResetBarAtEnd() { m_resetBar = true; }

 private:
  CRenameDlg& m_dlg;
  bool m_resetBar = false;
};

}  // namespace

void CRenameDlg::OnExecute() {
  // An Execute command that reaches the window while a pass runs (the pass
  // dispatches waiting messages) would start a pass inside the pass, which
  // removes the running pass's journal: the disabled button's refusal holds
  // for every way the command can come.
  if (PassRunning()) {
    ::MessageBeep(MB_ICONWARNING);
    return;
  }
  CRenameJob job;
  CString dir, search, replace;

  const int bNoReplace = m_chkNoReplace.GetCheck();
  const int bReplaceAll = m_radioFirstOnly.GetCheck() != BST_CHECKED ? 1 : 0;

  m_editDir.GetWindowText(dir);
  if (dir.IsEmpty()) {
    ShowWarning(m_hWnd, kNoDirectoryWarning);
    m_editDir.SetFocus();
    return;
  }
  if (!CFile::GetStatus(dir)) {
    ShowWarning(m_hWnd, kNoSuchDirectoryWarning);
    m_editDir.SetSel(0, -1);
    m_editDir.SendMessage(EM_SCROLLCARET);
    m_editDir.SetFocus();
    return;
  }
  m_editSearch.GetWindowText(search);
  if (search.IsEmpty()) {
    ShowWarning(m_hWnd, kNoSearchWarning);
    m_editSearch.SetFocus();
    return;
  }
  if (bNoReplace == 0) {
    m_editReplace.GetWindowText(replace);
    if (replace.IsEmpty()) {
      ShowWarning(m_hWnd, kNoReplacementWarning);
      m_editReplace.SetFocus();
      return;
    }
  }

  BusyWindow busy(*this);
  const int count = CountTargetFiles(dir);
  if (count == 0) {
    ShowWarning(m_hWnd, kNoTargetFileWarning);
    return;
  }
  m_progress.SetRange32(0, count);
  m_progress.SetStep(1);
  busy.ResetBarAtEnd();
  job.SetUp(dir, search, replace, bNoReplace, bReplaceAll);
  // Stored before the pass: a pass that fails leaves them written.
  SaveSettings(job);
  RunPass(job);

  int32_t renamed = 0, failed = 0;
  job.GetCounts(&renamed, &failed);
  ::MessageBoxA(m_hWnd, ResultText(renamed, failed), kResultCaption, MB_OK | MB_ICONINFORMATION);
}

int CRenameDlg::CountTargetFiles(CString dir) { return ::CountTargetFiles(dir); }
