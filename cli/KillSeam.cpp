/*
 * Ends the process at a chosen rename, just before or just after it, as an environment variable
 * asks.
 */
#include "KillSeam.h"

#include <cstdlib>
#include <cstring>

#include "System.h"

std::unique_ptr<CKillSeam> CKillSeam::FromEnvironment(COutput& output) {
  const char* kill = std::getenv("NOMVANE_TEST_KILL");
  if (!kill || !*kill) return nullptr;
  int atRenaming = 0, atRenamed = 0;
  // "renaming:3" gives atRenaming 3 and leaves atRenamed 0.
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
  // Flushed first: output still buffered would be lost with the process.
  m_output.Flush();
  KillThisProcess();
}
