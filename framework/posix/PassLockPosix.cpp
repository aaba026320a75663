#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "PassLock.h"

bool CPassLock::TryAcquire(const char* journal) {
  Release();
  // The journal itself is removed and created again during a pass, so the
  // lock lies on the directory that holds it, which stays.
  const std::string path = journal;
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool busy = errno == EWOULDBLOCK;
    close(fd);
    return !busy;
  }
  m_handle = fd;
  return true;
}

void CPassLock::Release() {
  if (m_handle != -1) close(static_cast<int>(m_handle));  // closing lets go of the lock
  m_handle = -1;
}
