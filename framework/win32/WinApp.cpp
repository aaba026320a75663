/*
 * Registers the application object built last and derives its name and help path from the
 * executable. InitApplication has to run before help is asked for or a box is shown, since these
 * take their file and caption from what it stores. The help command comes through the message map
 * to OnHelp, which turns the dialog in use into a context number for WinHelp.
 */
#include "WinApp.h"

#include <commctrl.h>

#include "Dialog.h"
#include "FileErrorTexts.h"
#include "Mbcs.h"
#include "ResourceString.h"

namespace {

CWinApp*& RegisteredApp() {
  static CWinApp* app = nullptr;
  return app;
}

// Where the file name begins in a path, judged on characters.
int FileNameStart(const CString& path) {
  int start = 0;
  const char* text = path.GetString();
  // A step covers a whole character: in code page 932 the second byte of 表 is 0x5C, which would
  // pass for a backslash.
  for (int pos = 0; pos < path.GetLength(); pos += CharSizeAt(text, path.GetLength(), pos)) {
    if (text[pos] == '\\' || text[pos] == '/' || text[pos] == ':') start = pos + 1;
  }
  return start;
}

// Where the extension's dot stands in the file name, or the end.
int ExtensionStart(const CString& path, int nameStart) {
  int dot = path.GetLength();
  const char* text = path.GetString();
  for (int pos = nameStart; pos < path.GetLength(); pos += CharSizeAt(text, path.GetLength(), pos)) {
    // The last dot wins: "C:\a.b.exe" has its name at 3 and its dot at 6, which gives the name
    // "a.b".
    if (text[pos] == '.') dot = pos;
  }
  return dot;
}

}  // namespace

CWinApp::CWinApp() { RegisteredApp() = this; }

CWinApp::~CWinApp() {
  // An object built later may have taken the place; it stays registered.
  if (RegisteredApp() == this) RegisteredApp() = nullptr;
}

CWinApp* AfxGetApp() { return RegisteredApp(); }

HWND AfxGetMainWndHandle() {
  CWinApp* app = AfxGetApp();
  return app && app->m_pMainWnd ? app->m_pMainWnd->m_hWnd : nullptr;
}

void CWinApp::InitApplication() {
  char module[MAX_PATH + 1] = "";
  const DWORD length = ::GetModuleFileNameA(nullptr, module, MAX_PATH);
  const CString path(module, static_cast<int>(length));
  const int nameStart = FileNameStart(path);
  const int dot = ExtensionStart(path, nameStart);
  m_strAppName = CString(path.GetString() + nameStart, dot - nameStart);
  m_strHelpFile = CString(path.GetString(), dot) + ".HLP";

  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
}

const MessageMap* CWinApp::GetMessageMap() const {
  static const MessageMapEntry entries[] = {CommandEntry(ID_HELP, &CWinApp::OnHelp)};
  static const MessageMap map = {CCmdTarget::GetMessageMap(), entries, 1};
  return &map;
}

void CWinApp::OnHelp() {
  // The dialog in which F1 was pressed: the main window, or the modal
  // dialog it has open.
  HWND main = AfxGetMainWndHandle();
  if (!main) return;
  HWND active = ::GetLastActivePopup(main);
  CDialog* dialog = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(active));
  // The popup may be a window that is no CDialog, such as a message box; the main window's dialog
  // then answers.
  if (!dialog) dialog = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(main));
  if (!dialog) return;
  WinHelp(kHelpContextBase + dialog->GetTemplateId());
}

void CWinApp::WinHelp(DWORD data, UINT command) {
  HWND main = AfxGetMainWndHandle();
  HCURSOR previous = ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
  const BOOL started = ::WinHelpA(main, m_strHelpFile, command, data);
  ::SetCursor(previous);
  if (!started) {
    ::MessageBoxA(main, LoadResourceString(IDS_HELP_FAILED), m_strAppName, MB_OK | MB_ICONEXCLAMATION);
  }
}

LRESULT CWinApp::ProcessWndProcException(const CFileException& e, UINT) {
  ::MessageBoxA(AfxGetMainWndHandle(), e.GetErrorMessage(), m_strAppName, MB_OK | MB_ICONERROR);
  return 0;
}
