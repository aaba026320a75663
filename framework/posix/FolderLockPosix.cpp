#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FolderLock.h"
#include "HeldFolder.h"
#include "System.h"

namespace {

// A directory of the user's own with mode 0700, made so when missing.
bool PrivateDirectory(const std::string& path) {
  if (mkdir(path.c_str(), 0700) == 0) {
    // The umask may have taken bits from the new directory's mode.
    if (chmod(path.c_str(), 0700) != 0) return false;
  } else if (errno != EEXIST) {
    return false;
  }
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
         (st.st_mode & 07777) == 0700;
}

// $XDG_RUNTIME_DIR/nomvane when XDG_RUNTIME_DIR is set, else nomvane-UID
// in `base`, checked as PrivateDirectory checks it; with a slash at its end.
bool PrivatePlace(const std::string& base, std::string& place) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime == '/') {
    place = std::string(runtime) + "/nomvane";
  } else {
    place = base + (base.back() == '/' ? "" : "/") + "nomvane-" + std::to_string(geteuid());
  }
  if (!PrivateDirectory(place)) return false;
  place += '/';
  return true;
}

}  // namespace

bool QueryUserPlace(CString& dir) {
  char temp[4096];
  const unsigned length = QueryTempPath(temp, sizeof temp);
  if (length == 0 || length >= sizeof temp) return false;
  std::string place;
  if (!PrivatePlace(std::string(temp, length), place)) return false;
  dir = place;
  return true;
}

std::string CFolderLock::Identity(const char* dir) {
  struct stat st;
  if (stat(dir, &st) != 0 || !S_ISDIR(st.st_mode)) return std::string();
  char text[48];
  std::snprintf(text, sizeof text, "%llx-%llx", static_cast<unsigned long long>(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  return text;
}

CFolderLock::Take CFolderLock::TryAcquire(const char* dir) { return TryAcquireFor(Identity(dir)); }

CFolderLock::Take CFolderLock::TryAcquire(const CHeldFolder& folder) { return TryAcquireFor(folder.Identity()); }

CFolderLock::Take CFolderLock::TryAcquireFor(const std::string& identity) {
  Release();
  // Not in the temporary directory: two copies given different ones must
  // still meet at one lock.
  std::string place;
  if (identity.empty() || !PrivatePlace("/tmp", place)) return Take::unplaceable;
  const std::string path = place + "folder-" + identity + ".lock";
  // The holder removes the lock file as it lets go; whoever opened that
  // file just before holds a lock on a file no longer there, and tries
  // again on the one the path names now.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return Take::unplaceable;
    struct stat held;
    if (fstat(fd, &held) != 0 || !S_ISREG(held.st_mode) || held.st_uid != geteuid()) {
      close(fd);
      return Take::unplaceable;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const bool busy = errno == EWOULDBLOCK;
      close(fd);
      return busy ? Take::busy : Take::unplaceable;
    }
    struct stat named;
    if (lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
      m_handle = fd;
      m_path = path;
      return Take::taken;
    }
    close(fd);
  }
  return Take::busy;
}

void CFolderLock::Release() {
  if (m_handle == -1) return;
  // Removed while still held, so that nobody takes the lock of a file that
  // is about to go.
  unlink(m_path.c_str());
  close(static_cast<int>(m_handle));
  m_handle = -1;
  m_path.clear();
}
