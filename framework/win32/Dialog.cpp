#include "Dialog.h"

#include "WinApp.h"

void DDX_Control(CDataExchange* pDX, int id, CWnd& control) {
  if (!control.m_hWnd) control.SubclassDlgItem(static_cast<UINT>(id), pDX->m_pDlgWnd);
}

const MessageMap* CDialog::GetMessageMap() const {
  static const MessageMapEntry entries[] = {
      CommandEntry(IDOK, &CDialog::CallOnOK),
      CommandEntry(IDCANCEL, &CDialog::CallOnCancel),
  };
  static const MessageMap map = {CWnd::GetMessageMap(), entries, sizeof entries / sizeof entries[0]};
  return &map;
}

INT_PTR CDialog::DoModal() {
  HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
  if (!owner) {
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd != this) owner = AfxGetMainWndHandle();
  }
  return ::DialogBoxParamA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(m_nIDTemplate), owner, &CDialog::DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

BOOL CDialog::OnInitDialog() {
  CDataExchange dx(this);
  DoDataExchange(&dx);
  return TRUE;
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT message, WPARAM, LPARAM lParam) {
  // Everything but the initialisation reaches the object through the bound
  // window procedure; the dialog procedure only binds and initialises.
  if (message != WM_INITDIALOG) return FALSE;
  CDialog* dialog = reinterpret_cast<CDialog*>(lParam);
  dialog->Attach(hwnd);
  RECT before;
  ::GetWindowRect(hwnd, &before);
  BOOL result = TRUE;
  try {
    result = dialog->OnInitDialog();
  } catch (const CFileException& e) {
    if (AfxGetApp()) AfxGetApp()->ProcessWndProcException(e, message);
  }
  // A dialog that its initialisation did not place opens centred: over its
  // owner, or on the screen.
  RECT after;
  ::GetWindowRect(hwnd, &after);
  if (::EqualRect(&before, &after)) dialog->CenterWindow(::GetWindow(hwnd, GW_OWNER));
  return result;
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE: {
      // The close rule: no close while the IDCANCEL button is disabled.
      // Windows keeps it; Wine does not, so the framework does.
      HWND cancel = GetDlgItem(IDCANCEL);
      if (cancel && !::IsWindowEnabled(cancel)) {
        ::MessageBeep(MB_ICONWARNING);
        return 0;
      }
      break;
    }
    case WM_HELP:
      // F1 without Shift, Ctrl or Alt: the help command to the main window.
      if (::GetKeyState(VK_SHIFT) >= 0 && ::GetKeyState(VK_CONTROL) >= 0 && ::GetKeyState(VK_MENU) >= 0) {
        HWND main = AfxGetMainWndHandle();
        if (main) ::SendMessageA(main, WM_COMMAND, ID_HELP, 0);
      }
      return TRUE;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
