#include <windows.h>

#include "System.h"
#include "WinApp.h"

unsigned QueryTempPath(char* buffer, unsigned size) { return GetTempPathA(size, buffer); }

unsigned QueryCurrentDirectory(char* buffer, unsigned size) { return GetCurrentDirectoryA(size, buffer); }

void SendToMainWindowControl(int controlId, unsigned message) {
  const HWND main = AfxGetMainWndHandle();
  if (main) SendDlgItemMessageA(main, controlId, message, 0, 0);
}

void PumpOneWindowMessage() {
  MSG msg;
  if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

void ShowOwnerlessErrorBox(const char* text, const char* caption) {
  MessageBoxA(nullptr, text, caption, MB_OK | MB_ICONERROR);
}

void ShowMainWindowWarningBox(const char* text, const char* caption) {
  MessageBoxA(AfxGetMainWndHandle(), text, caption, MB_OK | MB_ICONWARNING);
}
