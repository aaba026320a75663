// The program's entry point: the framework's start-up, then the
// application's initialisation hook. The program runs no message loop of
// its own; when the hook returns, the process ends.
#include <windows.h>

#include "WinApp.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  CWinApp* app = AfxGetApp();
  if (!app) return 0;
  app->InitApplication();
  app->InitInstance();
  return 0;
}
