#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "FolderLock.h"
#include "HeldFolder.h"

namespace {

// Where the places of the user's own may lie, in the order of choice: for
// locks /run/lock first, which a service's private /tmp does not hide.
const char* const kLockBases[] = {"/run/lock", "/tmp", "/var/tmp"};
const char* const kJournalBases[] = {"/tmp", "/var/tmp"};
const char* const kAllBases[] = {"/run/lock", "/tmp", "/var/tmp"};

struct FolderId {
  unsigned long long dev = 0, ino = 0;
};

bool ParseIdentity(const std::string& identity, FolderId& id) {
  int used = 0;
  return std::sscanf(identity.c_str(), "%llx-%llx%n", &id.dev, &id.ino, &used) == 2 &&
         static_cast<size_t>(used) == identity.size();
}

// A system folder that can hold a place of the user's: root's, and nobody
// else can move or remove the entries of others in it (sticky, or writable
// by root alone), so that the place cannot be taken away from under a
// running pass and replaced.
bool IsSystemBase(const char* base, const FolderId& folder) {
  struct stat st;
  if (lstat(base, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != 0) return false;
  if ((st.st_mode & S_ISVTX) == 0 && (st.st_mode & 0022) != 0) return false;
  // A place made in the folder being renamed would be made among its files.
  return !(st.st_dev == folder.dev && st.st_ino == folder.ino);
}

template <size_t N>
bool ChooseBase(const char* const (&bases)[N], const FolderId& folder, std::string& base, CPlaceFault& fault) {
  for (const char* candidate : bases) {
    if (IsSystemBase(candidate, folder)) {
      base = candidate;
      return true;
    }
  }
  fault = {CPlaceFault::Kind::unusable, bases[0], ENOENT};
  return false;
}

std::string PlaceUnder(const std::string& base) { return base + "/nomvane-" + std::to_string(geteuid()); }

// nomvane-UID under `base`, made with mode 0700 when missing and taken only
// when it is a folder of the user's with exactly that mode (not a link):
// then nobody else can reach what lies in it. With a slash at its end.
bool PrivatePlace(const std::string& base, std::string& place, CPlaceFault& fault) {
  const std::string path = PlaceUnder(base);
  if (mkdir(path.c_str(), 0700) == 0) {
    // The umask may have taken bits from the new folder's mode.
    if (chmod(path.c_str(), 0700) != 0) {
      fault = {CPlaceFault::Kind::unusable, path, errno};
      return false;
    }
  } else if (errno != EEXIST) {
    fault = {CPlaceFault::Kind::unusable, path, errno};
    return false;
  }
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) {
    fault = {CPlaceFault::Kind::unusable, path, errno};
    return false;
  }
  if (st.st_uid != geteuid()) {
    fault = {CPlaceFault::Kind::foreign, path, 0};
    return false;
  }
  if (!S_ISDIR(st.st_mode) || (st.st_mode & 07777) != 0700) {
    fault = {CPlaceFault::Kind::notPrivate, path, 0};
    return false;
  }
  place = path + "/";
  return true;
}

bool FolderIdOf(const char* dir, FolderId& id) {
  struct stat st;
  if (stat(dir, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  id.dev = st.st_dev;
  id.ino = st.st_ino;
  return true;
}

// The lock file's flock taken without waiting, with the path still naming
// that file: a holder removes its file as it lets go, and whoever opened it
// just before then holds the lock of a file no longer there.
bool LockNamedFile(int fd, const std::string& path) {
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
  struct stat held, named;
  return fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev &&
         named.st_ino == held.st_ino;
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The clean-up's own lock, one per user, in the place of the user's locks:
// a clean-up holds it exclusively for as long as it takes folders' locks to
// learn whether they are free, and a copy that finds a folder's lock held
// holds it shared while it asks once more, so that what holds the folder's
// lock then is a running pass or undo, never a clean-up. Its file stays.
class CCleanUpLock {
 public:
  CCleanUpLock() = default;
  CCleanUpLock(const CCleanUpLock&) = delete;
  CCleanUpLock& operator=(const CCleanUpLock&) = delete;
  ~CCleanUpLock() {
    if (m_fd != -1) close(m_fd);
  }

  // `how`: LOCK_EX | LOCK_NB for a clean-up, which goes without when another
  // copy holds it; LOCK_SH to wait until no clean-up runs.
  bool Take(int how) {
    std::string base, place;
    CPlaceFault fault;
    if (!ChooseBase(kLockBases, FolderId(), base, fault) || !PrivatePlace(base, place, fault)) return false;
    m_fd = open((place + "clean-up.lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_fd == -1) return false;
    struct stat held;
    if (fstat(m_fd, &held) != 0 || !S_ISREG(held.st_mode) || held.st_uid != geteuid()) return false;
    int taken;
    while ((taken = flock(m_fd, how)) != 0 && errno == EINTR) {
    }
    return taken == 0;
  }

 private:
  int m_fd = -1;
};

}  // namespace

bool QueryJournalPlace(const char* dir, CString& place, CPlaceFault& fault) {
  FolderId folder;
  if (!FolderIdOf(dir, folder)) {
    fault = {CPlaceFault::Kind::folderUnknown, dir, 0};
    return false;
  }
  std::string base, found;
  if (!ChooseBase(kJournalBases, folder, base, fault) || !PrivatePlace(base, found, fault)) return false;
  place = found;
  return true;
}

bool IsOwnPlace(const char* dir) {
  FolderId folder;
  if (!FolderIdOf(dir, folder)) return false;
  for (const char* base : kAllBases) {
    struct stat st;
    if (lstat(PlaceUnder(base).c_str(), &st) == 0 && st.st_dev == folder.dev && st.st_ino == folder.ino) return true;
  }
  return false;
}

std::string CFolderLock::Identity(const char* dir) {
  FolderId id;
  if (!FolderIdOf(dir, id)) return std::string();
  char text[48];
  std::snprintf(text, sizeof text, "%llx-%llx", id.dev, id.ino);
  return text;
}

CFolderLock::Take CFolderLock::TryAcquire(const char* dir) { return TryAcquireFor(Identity(dir), dir); }

CFolderLock::Take CFolderLock::TryAcquire(const CHeldFolder& folder) {
  return TryAcquireFor(folder.Identity(), folder.Path().str());
}

CFolderLock::Take CFolderLock::TryAcquireFor(const std::string& identity, const std::string& dir) {
  Release();
  if (identity.empty()) {
    m_fault = {CPlaceFault::Kind::folderUnknown, dir, 0};
    return Take::unplaceable;
  }
  return TryAcquireIdentity(identity);
}

CFolderLock::Take CFolderLock::TryAcquireIdentity(const std::string& identity) {
  return TakeByIdentity(identity, true);
}

CFolderLock::Take CFolderLock::TakeByIdentity(const std::string& identity, bool waitOutCleanUp) {
  Release();
  m_fault = CPlaceFault();
  FolderId folder;
  std::string base, place;
  if (!ParseIdentity(identity, folder)) {
    m_fault = {CPlaceFault::Kind::folderUnknown, identity, 0};
    return Take::unplaceable;
  }
  if (!ChooseBase(kLockBases, folder, base, m_fault) || !PrivatePlace(base, place, m_fault)) return Take::unplaceable;
  const std::string path = place + "folder-" + identity + ".lock";
  std::optional<CCleanUpLock> cleanUp;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      m_fault = {CPlaceFault::Kind::unusable, path, errno};
      return Take::unplaceable;
    }
    struct stat held;
    if (fstat(fd, &held) != 0 || !S_ISREG(held.st_mode) || held.st_uid != geteuid()) {
      close(fd);
      m_fault = {CPlaceFault::Kind::notPrivate, path, 0};
      return Take::unplaceable;
    }
    if (LockNamedFile(fd, path)) {
      m_handle = fd;
      m_path = path;
      return Take::taken;
    }
    const bool busy = errno == EWOULDBLOCK;
    close(fd);
    if (!busy) continue;
    // A clean-up takes a folder's lock for a few calls: once none runs, one
    // more try tells a running pass from it.
    if (!waitOutCleanUp || cleanUp || !cleanUp.emplace().Take(LOCK_SH)) return Take::busy;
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

void RemoveLeftOverLocksAndJournals() {
  // One clean-up at a time, and none while a copy waits one out.
  CCleanUpLock cleanUp;
  if (!cleanUp.Take(LOCK_EX | LOCK_NB)) return;
  for (const char* base : kAllBases) {
    const std::string place = PlaceUnder(base);
    struct stat st;
    // Only a place that is the user's own, as a pass would take it; none is
    // made here.
    if (lstat(place.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
        (st.st_mode & 07777) != 0700) {
      continue;
    }
    DIR* listing = opendir(place.c_str());
    if (!listing) continue;
    std::vector<std::string> names;
    while (const dirent* entry = readdir(listing)) names.emplace_back(entry->d_name);
    closedir(listing);
    for (const std::string& name : names) {
      const std::string path = place + "/" + name;
      if (StartsWith(name, "folder-") && name.size() > 12 && name.compare(name.size() - 5, 5, ".lock") == 0) {
        // Whatever version or place made it: free is stale.
        const int fd = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && LockNamedFile(fd, path)) {
          unlink(path.c_str());
        }
        close(fd);
      } else if (StartsWith(name, kOwnJournalPrefix)) {
        // A journal belongs to a pass that holds its folder's lock.
        CFolderLock lock;
        if (lock.TakeByIdentity(name.substr(std::string(kOwnJournalPrefix).size()), false) ==
                CFolderLock::Take::taken &&
            lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
          unlink(path.c_str());
        }
      }
    }
  }
}
