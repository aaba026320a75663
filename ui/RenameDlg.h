// The main window: one modal dialog holding the whole user interface.
#pragma once

#include <cstdint>

#include "Controls.h"
#include "Dialog.h"
#include "DirectoryAids.h"

// Where the icon is drawn in a minimized window's client area: centred,
// the division truncating toward zero.
POINT IconPosition(const RECT& client, int iconWidth, int iconHeight);

class CRenameDlg : public CDialog {
 public:
  explicit CRenameDlg(CWnd* parent = nullptr);
  ~CRenameDlg() override = default;

  const MessageMap* GetMessageMap() const override;

  // The Execute command and its count of target files.
  void OnExecute();
  int CountTargetFiles(CString dir);
  // The "..." button: the folder chooser.
  void OnBrowse();
  void OnFileExit();
  void OnNoReplace();
  void OnHelpAbout();

  // Members in declared order: also the order in which they are built and
  // bound to the template's controls.
  CButton m_btnExit;
  CButton m_btnExecute;
  CStepProgressCtrl m_progress;
  CButton m_radioReplaceAll;
  CButton m_radioFirstOnly;
  CButton m_chkNoReplace;
  CEdit m_editReplace;
  CEdit m_editSearch;
  CDropPathEdit m_editDir;
  HICON m_hIcon;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnCancel() override;

  void OnSysCommand(UINT id, LPARAM position);
  void OnPaint();
  HCURSOR OnQueryDragIcon();

 private:
  // A pass runs from the moment the Execute command disables its buttons
  // until it enables them again.
  bool PassRunning() const { return !m_btnExit.IsWindowEnabled(); }
  void ShowAboutBox();
};
