#include "RenameApp.h"

#include "RenameDlg.h"

const MessageMap* CRenameApp::GetMessageMap() const {
  // The help command goes to the framework's help handler.
  static const MessageMapEntry entries[] = {CommandEntry(ID_HELP, &CWinApp::OnHelp)};
  static const MessageMap map = {CWinApp::GetMessageMap(), entries, 1};
  return &map;
}

bool CRenameApp::InitInstance() {
  EnableControlContainer();
  SetSettingsKey("zelk");
  Enable3dControls();

  CRenameDlg dlg;
  m_pMainWnd = &dlg;
  dlg.DoModal();
  // Destroying the window cleared it; a window that could not be created
  // was never destroyed and must not stay behind as the main window.
  m_pMainWnd = nullptr;
  return false;
}
