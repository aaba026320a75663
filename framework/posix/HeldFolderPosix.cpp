#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "FileException.h"
#include "FilePosixAt.h"
#include "HeldFolder.h"

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace {

// A listing of its own (its own position) of a directory under `dirfd`.
DIR* OpenListing(int dirfd, const char* path) {
  const int fd = openat(dirfd, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  DIR* dir = fdopendir(fd);
  if (!dir) close(fd);
  return dir;
}

// The entries of a listing whose names the pattern matches ("*.*" and "*"
// match all).
class HeldFindSource : public FindSource {
 public:
  HeldFindSource(DIR* dir, std::string pattern) : m_dir(dir), m_pattern(std::move(pattern)) {}
  ~HeldFindSource() override { closedir(m_dir); }

  bool Next(FindEntry& entry) override {
    while (struct dirent* d = readdir(m_dir)) {
      if (!PatternMatchesName(m_pattern.c_str(), d->d_name)) continue;
      entry.name = d->d_name;
      entry.attributes = AttributesAt(dirfd(m_dir), d->d_name, d->d_name, d->d_type);
      return true;
    }
    return false;
  }

 private:
  DIR* m_dir;
  std::string m_pattern;
};

// A single entry: a source with nothing after it.
struct SingleEntry : FindSource {
  bool Next(FindEntry&) override { return false; }
};

}  // namespace

CHeldFolder::Hold CHeldFolder::Open(const CString& dir) {
  Release();
  // The folder's own name is followed once, here (a link the user named is
  // the folder the user meant); nothing below it is reached by name again.
  int fd = open(dir.GetString(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that may not be listed is still held, by its place alone:
  // its listing then finds nothing, as it did when it was listed by name.
  if (fd < 0 && errno == EACCES) fd = open(dir.GetString(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? Hold::missing : Hold::refused;
  m_handle = fd;
  m_dir = dir;
  m_prefix = dir + "/";
  return Hold::held;
}

CHeldFolder::Hold CHeldFolder::OpenBelow(const CHeldFolder& parent, const CString& name) {
  Release();
  if (parent.m_handle == -1) return Hold::missing;
  const int at = static_cast<int>(parent.m_handle);
  // O_NOFOLLOW: a link put in the folder's place is no folder of the
  // parent's, and is not opened.
  int fd = openat(at, name.GetString(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && errno == EACCES) fd = openat(at, name.GetString(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR || errno == ELOOP ? Hold::missing : Hold::refused;
  m_handle = fd;
  m_dir = parent.m_prefix + name;
  m_prefix = m_dir + "/";
  return Hold::held;
}

CHeldFolder::Hold CHeldFolder::OpenSame(const CHeldFolder& other) {
  Release();
  if (other.m_handle == -1) return Hold::missing;
  const int fd = fcntl(static_cast<int>(other.m_handle), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return Hold::refused;
  m_handle = fd;
  m_dir = other.m_dir;
  m_prefix = other.m_prefix;
  return Hold::held;
}

void CHeldFolder::Release() {
  if (m_handle == -1) return;
  close(static_cast<int>(m_handle));
  m_handle = -1;
  m_dir = CString();
  m_prefix = CString();
}

const char* CHeldFolder::Below(const CString& path) const {
  if (m_handle == -1 || path.GetLength() <= m_prefix.GetLength()) return nullptr;
  if (std::strncmp(path.GetString(), m_prefix.GetString(), static_cast<size_t>(m_prefix.GetLength())) != 0) {
    return nullptr;
  }
  return path.GetString() + m_prefix.GetLength();
}

std::string CHeldFolder::Identity() const {
  struct stat st;
  if (m_handle == -1 || fstat(static_cast<int>(m_handle), &st) != 0) return std::string();
  char text[48];
  std::snprintf(text, sizeof text, "%llx-%llx", static_cast<unsigned long long>(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  return text;
}

std::unique_ptr<FindSource> CHeldFolder::List(FindEntry& first) const {
  if (m_handle == -1) return nullptr;
  DIR* dir = OpenListing(static_cast<int>(m_handle), ".");
  if (!dir) return nullptr;
  auto source = std::make_unique<HeldFindSource>(dir, "*");
  if (!source->Next(first)) return nullptr;
  return source;
}

int CHeldFolder::Under(const CString& path, const char*& rest) const {
  rest = Below(path);
  if (rest) return static_cast<int>(m_handle);
  rest = path.GetString();
  return AT_FDCWD;
}

CFile::Probe CHeldFolder::ProbeNew(const CString& path) const {
  const char* rel = nullptr;
  const int fd = Under(path, rel);
  return ProbeNewAt(fd, rel, path.GetString());
}

std::unique_ptr<FindSource> CHeldFolder::Find(const CString& pattern, FindEntry& first) const {
  const char* rel = nullptr;
  const int fd = Under(pattern, rel);
  const char* slash = std::strrchr(rel, '/');
  const char* last = slash ? slash + 1 : rel;
  if (*last == '\0') return nullptr;  // a path ending in a separator names no entry
  const std::string directory = slash ? std::string(rel, slash == rel ? 1 : static_cast<size_t>(slash - rel)) : ".";
  if (std::strpbrk(last, "*?") == nullptr) {
    struct stat st;
    if (fstatat(fd, rel, &st, AT_SYMLINK_NOFOLLOW) != 0) return nullptr;
    first.name = last;
    first.attributes = AttributesAt(fd, rel, last, DT_UNKNOWN);
    return std::make_unique<SingleEntry>();
  }
  DIR* dir = OpenListing(fd, directory.c_str());
  if (!dir) return nullptr;
  auto source = std::make_unique<HeldFindSource>(dir, last);
  if (!source->Next(first)) return nullptr;
  return source;
}

bool CHeldFolder::GetStatus(const CString& path) const {
  FindEntry entry;
  return Find(path, entry) != nullptr;
}

void CHeldFolder::Remove(const CString& path) const {
  const char* rel = nullptr;
  const int fd = Under(path, rel);
  // DeleteFile removes files only.
  struct stat st;
  if (fstatat(fd, rel, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) CFileException::ThrowErrno(EACCES);
  if (unlinkat(fd, rel, 0) != 0) CFileException::ThrowErrno(errno);
}

bool CHeldFolder::TryRename(const CString& oldPath, const CString& newPath, long& error) const {
  const char* oldRel = nullptr;
  const int oldFd = Under(oldPath, oldRel);
  const char* newRel = nullptr;
  const int newFd = Under(newPath, newRel);
  // Never replaces an entry; where the kernel cannot promise that, refuse.
  if (syscall(SYS_renameat2, oldFd, oldRel, newFd, newRel, RENAME_NOREPLACE) == 0) return true;
  error = errno == ENOSYS ? EPERM : errno;
  return false;
}

void CHeldFolder::Rename(const CString& oldPath, const CString& newPath) const {
  long error = 0;
  if (!TryRename(oldPath, newPath, error)) CFile::RaiseFileError(error);
}

bool CHeldFolder::GetState(const CString& path, CFileState& state) const {
  const char* rel = nullptr;
  const int fd = Under(path, rel);
  return StatxState(fd, rel, 0, state);
}

bool CHeldFolder::IsSameFile(const CString& a, const CString& b) const {
  const char* relA = nullptr;
  const int fdA = Under(a, relA);
  const char* relB = nullptr;
  const int fdB = Under(b, relB);
  struct stat stA, stB;
  return fstatat(fdA, relA, &stA, 0) == 0 && fstatat(fdB, relB, &stB, 0) == 0 && stA.st_dev == stB.st_dev &&
         stA.st_ino == stB.st_ino;
}

bool CHeldFolder::ReadStart(const CString& path, size_t most, std::string& bytes, long& error) const {
  bytes.clear();
  const char* rel = nullptr;
  const int dir = Under(path, rel);
  // Never blocks on a pipe's other end, never takes a terminal, never
  // follows a link: such an entry has no bytes to give.
  const int fd = openat(dir, rel, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ELOOP) return true;
    error = errno;
    return false;
  }
  struct stat st;
  bool ok = fstat(fd, &st) == 0;
  if (!ok) error = errno;
  if (ok && S_ISREG(st.st_mode)) {
    bytes.resize(most);
    size_t got = 0;
    while (got < most) {
      const ssize_t n = read(fd, &bytes[got], most - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        error = errno;
        ok = false;
        break;
      }
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    bytes.resize(ok ? got : 0);
  }
  close(fd);
  return ok;
}
