// The application class: one static object per program, registered with the
// framework when it is built. It runs the program from its initialisation
// hook, offers the per-user settings store and the help command, and
// reports the file exceptions that leave a message handler.
#pragma once

#include <windows.h>

#include "CString.h"
#include "CmdTarget.h"
#include "FileException.h"
#include "Wnd.h"

// The framework's help command, sent to the main window by F1.
constexpr UINT ID_HELP = 0xE146;
// A dialog's help context: this base plus its template number.
constexpr DWORD kHelpContextBase = 0x20000;

class CWinApp : public CCmdTarget {
 public:
  CWinApp();
  ~CWinApp() override;
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  // The framework's start-up, before the initialisation hook: the
  // application name and the help file from the running executable, and
  // the common controls. The entry point calls it; so do tests.
  void InitApplication();
  // The initialisation hook; false: no message loop follows.
  virtual bool InitInstance() { return false; }

  // Dialog-hosting of ActiveX controls and the three-dimensional control
  // look: accepted, nothing to do on the systems served.
  void EnableControlContainer() {}
  bool Enable3dControls() { return true; }

  // The settings store under HKEY_CURRENT_USER\software\<maker>\<application name>\<section>.
  // Every operation reaches the section anew and closes every key before it
  // returns.
  void SetSettingsKey(const char* makerKey);
  CString ReadSettingString(const char* section, const char* entry, const char* defaultText);
  int ReadSettingInt(const char* section, const char* entry, int defaultValue);
  bool WriteSettingString(const char* section, const char* entry, const char* text);
  bool WriteSettingInt(const char* section, const char* entry, int value);

  // The help command: F1 in a dialog. Asks the help engine for the context
  // of the dialog in which F1 was pressed.
  void OnHelp();
  // Calls the help engine for the main window; reports a failure to start it.
  virtual void WinHelp(DWORD data, UINT command = HELP_CONTEXT);

  // The exception hook: reports a file exception that left a message
  // handler, in a stop-icon box owned by the main window and captioned with
  // the application name. Returns the message's answer.
  virtual LRESULT ProcessWndProcException(const CFileException& e, UINT message);

  const MessageMap* GetMessageMap() const override;

  // The running executable's file name without its extension.
  CString m_strAppName;
  // The executable's full path with its extension replaced by ".HLP".
  CString m_strHelpFile;
  // The maker's key of the settings store.
  CString m_strSettingsKey;

  // The application's main window: set at start-up, cleared when that
  // window is destroyed.
  CWnd* m_pMainWnd = nullptr;
};

// The registered application object, or none (as in engine tests).
CWinApp* AfxGetApp();
// The main window's handle, or none when there is no main window.
HWND AfxGetMainWndHandle();
