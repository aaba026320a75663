#include "KillSeam.h"

#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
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

// Another program's hold on the file, which the system's renames meet:
// Windows, an open handle without delete sharing, left open; Linux, the
// immutable flag.
void HoldAgainstRenames(const char* path) {
#ifdef _WIN32
  CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
#else
  const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return;
  int flags = 0;
  if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
    flags |= FS_IMMUTABLE_FL;
    ioctl(fd, FS_IOC_SETFLAGS, &flags);
  }
  close(fd);
#endif
}

}  // namespace

std::unique_ptr<CPassObserver> CKillSeam::FromEnvironment(COutput& output) {
  const char* kill = std::getenv("NOMVANE_TEST_KILL");
  if (!kill || !*kill) return nullptr;
  int atRenaming = 0, atRenamed = 0, holdAt = 0;
  if (std::strncmp(kill, "renaming:", 9) == 0) atRenaming = std::atoi(kill + 9);
  if (std::strncmp(kill, "renamed:", 8) == 0) atRenamed = std::atoi(kill + 8);
  if (std::strncmp(kill, "hold:", 5) == 0) holdAt = std::atoi(kill + 5);
  return std::make_unique<CKillSeam>(output, atRenaming, atRenamed, holdAt);
}

void CKillSeam::OnRenaming(const CString&, const CString&) {
  if (++m_renamings == m_atRenaming) Kill();
}

void CKillSeam::OnRenamed(const CString&, const CString& newPath) {
  ++m_renameds;
  if (m_renameds == m_holdAt) HoldAgainstRenames(newPath.GetString());
  if (m_renameds == m_atRenamed) Kill();
}

void CKillSeam::Kill() {
  m_output.Flush();
  KillThisProcess();
}
