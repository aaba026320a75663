#include "KillSeam.h"

#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

namespace {

// Ends this process at once, as a kill from outside would: nothing is
// closed, flushed or destroyed.
[[noreturn]] void KillThisProcess() {
#ifdef _WIN32
  TerminateProcess(GetCurrentProcess(), 137);
  ExitProcess(137);
#else
  kill(getpid(), SIGKILL);
  _exit(137);
#endif
}

}  // namespace

std::unique_ptr<CPassObserver> CKillSeam::FromEnvironment(COutput& output) {
  const char* kill = std::getenv("NOMVANE_TEST_KILL");
  if (!kill || !*kill) return nullptr;
  int atRenaming = 0, atRenamed = 0;
  if (std::strncmp(kill, "renaming:", 9) == 0) atRenaming = std::atoi(kill + 9);
  if (std::strncmp(kill, "renamed:", 8) == 0) atRenamed = std::atoi(kill + 8);
  return std::make_unique<CKillSeam>(output, atRenaming, atRenamed);
}

void CKillSeam::OnRenaming(const CString&, const CString&) {
  if (++m_renamings == m_atRenaming) Kill();
}

void CKillSeam::OnRenamed(const CString&, const CString&) {
  if (++m_renameds == m_atRenamed) Kill();
}

void CKillSeam::Kill() {
  m_output.Flush();
  KillThisProcess();
}
