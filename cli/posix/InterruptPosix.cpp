#include <signal.h>

#include "Interrupt.h"

namespace {

// The command line's interruption flag, the one global that the program
// keeps beside its application object.
volatile sig_atomic_t g_interrupted = 0;

extern "C" void OnInterruption(int /*signal*/) { g_interrupted = 1; }

}  // namespace

void CatchInterruptions() {
  struct sigaction action = {};
  action.sa_handler = OnInterruption;
  sigemptyset(&action.sa_mask);
  // The calls under way (a write of the listing into a full pipe, a rename)
  // go on: the pass stops between files, not in a call.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool Interrupted() { return g_interrupted != 0; }

void InterruptionHandled() {}
