// The application class: one static object per program, registered with the
// framework when it is built.
#pragma once

#include <windows.h>

#include "Wnd.h"

class CWinApp {
 public:
  CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;
  virtual ~CWinApp();

  // The application's main window: set at start-up, cleared when that
  // window is destroyed.
  CWnd* m_pMainWnd = nullptr;
};

// The registered application object, or none (as in engine tests).
CWinApp* AfxGetApp();
// The main window's handle, or none when there is no main window.
HWND AfxGetMainWndHandle();
