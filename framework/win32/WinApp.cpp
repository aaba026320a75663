#include "WinApp.h"

namespace {

CWinApp*& RegisteredApp() {
  static CWinApp* app = nullptr;
  return app;
}

}  // namespace

CWinApp::CWinApp() { RegisteredApp() = this; }

CWinApp::~CWinApp() {
  if (RegisteredApp() == this) RegisteredApp() = nullptr;
}

CWinApp* AfxGetApp() { return RegisteredApp(); }

HWND AfxGetMainWndHandle() {
  CWinApp* app = AfxGetApp();
  return app && app->m_pMainWnd ? app->m_pMainWnd->m_hWnd : nullptr;
}
