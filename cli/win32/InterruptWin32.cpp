#include <windows.h>

#include "Interrupt.h"

namespace {

// The command line's interruption flag, the one global that the program
// keeps beside its application object; set on the console's own thread.
volatile LONG g_interrupted = 0;
// Set when the command has ended what it was doing (never closed: the
// process ends with it).
HANDLE g_handled = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD event) {
  InterlockedExchange(&g_interrupted, 1);
  // A closing console (or a logoff, a shutdown) ends the process as soon as
  // this returns: the pass is given the time Windows allows (5 seconds) to
  // stop and end its record first.
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    if (g_handled) WaitForSingleObject(g_handled, 4500);
  }
  return TRUE;
}

}  // namespace

void CatchInterruptions() {
  g_handled = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

bool Interrupted() { return g_interrupted != 0; }

void InterruptionHandled() {
  if (g_handled) SetEvent(g_handled);
}
