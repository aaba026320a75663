#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "File.h"
#include "FileException.h"
#include "FileFind.h"
#include "FilePosixAt.h"
#include "System.h"

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace {

bool HasWildcard(const char* text) { return std::strpbrk(text, "*?") != nullptr; }

}  // namespace

// Attributes as Windows would report them: dotfiles are hidden (as Wine
// shows them), and only a real directory is a directory (a symbolic link
// is not).
uint32_t AttributesAt(int dirfd, const char* path, const char* name, unsigned char type) {
  uint32_t attributes = 0;
  if (name[0] == '.') attributes |= kAttributeHidden;
  if (type == DT_UNKNOWN) {
    struct stat st;
    if (fstatat(dirfd, path, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) attributes |= kAttributeDirectory;
  } else if (type == DT_DIR) {
    attributes |= kAttributeDirectory;
  }
  return attributes;
}

namespace {

uint32_t AttributesOf(const std::string& directory, const char* name, unsigned char type = DT_UNKNOWN) {
  return AttributesAt(AT_FDCWD, (directory + name).c_str(), name, type);
}

}  // namespace

// Names that Linux allows and Windows does not, refused as no file can have
// them, as Windows refuses them: wildcards in the last part (the lookup
// would take them as a pattern), and a line end anywhere, which would split
// the path's line in the journal so that the journal could no longer
// protect the file.
bool IsCreatableOnEveryPlatform(const char* path) {
  if (std::strpbrk(path, "\r\n")) return false;
  const char* slash = std::strrchr(path, '/');
  return !HasWildcard(slash ? slash + 1 : path);
}

namespace {

class PosixFindSource : public FindSource {
 public:
  PosixFindSource(DIR* dir, std::string directory, std::string pattern)
      : m_dir(dir), m_directory(std::move(directory)), m_pattern(std::move(pattern)) {}
  ~PosixFindSource() override { closedir(m_dir); }

  bool Next(FindEntry& entry) override {
    while (struct dirent* d = readdir(m_dir)) {
      if (!PatternMatchesName(m_pattern.c_str(), d->d_name)) continue;
      entry.name = d->d_name;
      // The entry's type from the listing spares a lookup per entry.
      entry.attributes = AttributesOf(m_directory, d->d_name, d->d_type);
      return true;
    }
    return false;
  }

 private:
  DIR* m_dir;
  std::string m_directory;  // with its trailing separator, or empty
  std::string m_pattern;
};

}  // namespace

// A pattern is a directory and a last part that may hold wildcards; "*.*"
// matches every name, as on Windows.
bool PatternMatchesName(const char* pattern, const char* name) {
  if (std::strcmp(pattern, "*.*") == 0 || std::strcmp(pattern, "*") == 0) return true;
  return fnmatch(pattern, name, 0) == 0;
}

std::unique_ptr<FindSource> StartPlatformFind(const CString& pattern, FindEntry& first) {
  const std::string& text = pattern.str();
  const size_t slash = text.rfind('/');
  const std::string directory = slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
  const std::string last = slash == std::string::npos ? text : text.substr(slash + 1);
  if (last.empty()) return nullptr;  // a path ending in a separator names no entry
  if (!HasWildcard(last.c_str())) {
    struct stat st;
    if (lstat(text.c_str(), &st) != 0) return nullptr;
    // A single entry: a source with nothing after it.
    struct Single : FindSource {
      bool Next(FindEntry&) override { return false; }
    };
    first.name = last.c_str();
    first.attributes = AttributesOf(directory, last.c_str());
    return std::make_unique<Single>();
  }
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (!dir) return nullptr;
  auto source = std::make_unique<PosixFindSource>(dir, directory, last);
  if (!source->Next(first)) return nullptr;
  return source;
}

bool CFile::CreateNew(const char* path) {
  Close();
  if (!IsCreatableOnEveryPlatform(path)) {
    errno = EINVAL;
    return false;
  }
  const int fd = open(path, O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return false;
  m_handle = fd;
  return true;
}

namespace {

// A probe's record: one file a process, "probe-PID" in the user's own
// place, locked for as long as the process lives. Its first line names the
// probe under way, written before the probe's name exists:
//   I DEV INO PATH   the file made for the probe is that inode;
//   T SEC NSEC PATH  a file is about to be created under PATH (where no
//                    file can be made without a name first), no earlier
//                    than that time;
// and is empty between probes. A record whose lock is free belongs to a
// process that ended; its probe file is removed while it is still the
// empty file the probe made.
bool RecordDirectory(std::string& dir) {
  CString history;
  if (!QueryHistoryDirectory(history)) return false;
  const std::string text = history.str();
  dir = text.substr(0, text.rfind('/'));
  return true;
}

// The same place when it is there already, made by no one here: a run that
// never probed (--help, --history) leaves the user's folders as they were.
bool ExistingRecordDirectory(std::string& dir) {
  const char* state = std::getenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  if (state && *state == '/') {
    dir = std::string(state) + "/nomvane";
  } else if (home && *home) {
    dir = std::string(home) + "/.local/state/nomvane";
  } else {
    return false;
  }
  struct stat st;
  return lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid();
}

void RemoveRecordedProbe(const std::string& record) {
  const size_t end = record.find('\n');
  if (end == std::string::npos || end < 2) return;
  const std::string line = record.substr(0, end);
  char kind = 0;
  uint64_t first = 0, second = 0;
  int used = 0;
  if (std::sscanf(line.c_str(), "%c %" SCNu64 " %" SCNu64 " %n", &kind, &first, &second, &used) < 3 || used <= 0) {
    return;
  }
  const std::string path = line.substr(static_cast<size_t>(used));
  struct stat st;
  if (path.empty() || lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  bool ours = false;
  if (kind == 'I') {
    ours = static_cast<uint64_t>(st.st_dev) == first && static_cast<uint64_t>(st.st_ino) == second;
  } else if (kind == 'T') {
    const uint64_t changed = static_cast<uint64_t>(st.st_ctim.tv_sec) * 1000000000u + static_cast<uint64_t>(st.st_ctim.tv_nsec);
    ours = st.st_size == 0 && st.st_nlink == 1 && st.st_uid == geteuid() && changed >= first * 1000000000u + second;
  }
  if (ours && st.st_size == 0) unlink(path.c_str());
}

std::string ReadRecord(int fd) {
  char text[8192];
  const ssize_t got = pread(fd, text, sizeof text - 1, 0);
  return got > 0 ? std::string(text, static_cast<size_t>(got)) : std::string();
}

class ProbeRecord {
 public:
  // This process's record, taken at its first probe; false when the user
  // has no place for it (the probe then goes unrecorded, as it always did).
  bool Write(const std::string& line) {
    if (!Open()) return false;
    return pwrite(m_fd, line.data(), line.size(), 0) == static_cast<ssize_t>(line.size());
  }
  void Clear() {
    if (m_fd >= 0 && pwrite(m_fd, "\n", 1, 0) != 1) {
      // Left as it is: the next run finds the probe's name free or not ours.
    }
  }

 private:
  bool Open() {
    if (m_tried) return m_fd >= 0;
    m_tried = true;
    std::string dir;
    if (!RecordDirectory(dir)) return false;
    const std::string path = dir + "/probe-" + std::to_string(getpid());
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || flock(fd, LOCK_EX | LOCK_NB) != 0) {
      close(fd);
      return false;
    }
    // One left by an ended process of the same number.
    RemoveRecordedProbe(ReadRecord(fd));
    m_fd = fd;
    return true;
  }

  int m_fd = -1;
  bool m_tried = false;
};

ProbeRecord& Record() {
  static ProbeRecord record;
  return record;
}

std::string DirectoryOfPath(const char* path) {
  const char* slash = std::strrchr(path, '/');
  if (!slash) return ".";
  if (slash == path) return "/";
  return std::string(path, slash);
}

// The probe's file removed, the record cleared; a removal that fails raises
// and leaves the record, so that a later run tries again.
CFile::Probe RemoveProbe(int dirfd, const char* path) {
  if (unlinkat(dirfd, path, 0) != 0) CFileException::ThrowErrno(errno);
  Record().Clear();
  return CFile::Probe::created;
}

}  // namespace

CFile::Probe ProbeNewAt(int dirfd, const char* path, const char* recorded) {
  if (!IsCreatableOnEveryPlatform(path)) return CFile::Probe::notCreated;
  // A file without a name first, its inode recorded, then given the name:
  // whatever moment a kill comes at, the record names exactly that file.
  const int unnamed = openat(dirfd, DirectoryOfPath(path).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (unnamed >= 0) {
    struct stat st;
    if (fstat(unnamed, &st) == 0) {
      char head[64];
      std::snprintf(head, sizeof head, "I %" PRIu64 " %" PRIu64 " ", static_cast<uint64_t>(st.st_dev),
                    static_cast<uint64_t>(st.st_ino));
      Record().Write(head + std::string(recorded) + "\n");
      const std::string self = "/proc/self/fd/" + std::to_string(unnamed);
      const int linked = linkat(AT_FDCWD, self.c_str(), dirfd, path, AT_SYMLINK_FOLLOW);
      const int error = errno;
      close(unnamed);
      if (linked == 0) return RemoveProbe(dirfd, path);
      Record().Clear();
      // Without /proc the name cannot be given this way: the plain
      // creation below answers.
      if (error != ENOENT) return CFile::Probe::notCreated;
    } else {
      close(unnamed);
    }
  } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    // The folder refuses a new file whatever its name (missing, no right
    // to write, no inode left, read-only).
    return CFile::Probe::notCreated;
  }
  // A file system without files that have no name yet: the time before
  // the creation is recorded, and a left-over file counts as the probe's
  // only while it is empty, the user's and changed no earlier than that.
  struct timespec now;
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  char head[64];
  std::snprintf(head, sizeof head, "T %" PRIu64 " %" PRIu64 " ", static_cast<uint64_t>(now.tv_sec),
                static_cast<uint64_t>(now.tv_nsec));
  Record().Write(head + std::string(recorded) + "\n");
  const int fd = openat(dirfd, path, O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) {
    Record().Clear();
    return CFile::Probe::notCreated;
  }
  close(fd);
  return RemoveProbe(dirfd, path);
}

CFile::Probe CFile::ProbeNew(const char* path) { return ProbeNewAt(AT_FDCWD, path, path); }

void CFile::RemoveLeftOverProbes() {
  std::string dir;
  if (!ExistingRecordDirectory(dir)) return;
  DIR* listing = opendir(dir.c_str());
  if (!listing) return;
  while (struct dirent* entry = readdir(listing)) {
    if (std::strncmp(entry->d_name, "probe-", 6) != 0) continue;
    const std::string path = dir + "/" + entry->d_name;
    const int fd = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat st;
    // A record whose lock is held belongs to a running process.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && flock(fd, LOCK_EX | LOCK_NB) == 0) {
      RemoveRecordedProbe(ReadRecord(fd));
      unlink(path.c_str());
    }
    close(fd);
  }
  closedir(listing);
}

bool CFile::TryRemove(const char* path) { return unlink(path) == 0; }

// A creation with O_EXCL makes a new regular file or nothing.
bool CFile::IsDiskFile() const { return m_handle != -1; }

void CFile::Close() {
  if (m_handle != -1) close(static_cast<int>(m_handle));
  m_handle = -1;
}

bool CFile::GetStatus(const char* path) {
  FindEntry entry;
  return StartPlatformFind(path, entry) != nullptr;
}

void CFile::Remove(const char* path) {
  // DeleteFile removes files only.
  struct stat st;
  if (lstat(path, &st) == 0 && S_ISDIR(st.st_mode)) CFileException::ThrowErrno(EACCES);
  if (unlink(path) != 0) CFileException::ThrowErrno(errno);
}

void CFile::Rename(const char* oldPath, const char* newPath) {
  // Never replaces an entry; where the kernel cannot promise that, refuse.
  if (syscall(SYS_renameat2, AT_FDCWD, oldPath, AT_FDCWD, newPath, RENAME_NOREPLACE) != 0) {
    CFileException::ThrowErrno(errno == ENOSYS ? EPERM : errno);
  }
}

bool CFile::TryRename(const char* oldPath, const char* newPath, long& error) {
  if (syscall(SYS_renameat2, AT_FDCWD, oldPath, AT_FDCWD, newPath, RENAME_NOREPLACE) == 0) return true;
  error = errno == ENOSYS ? EPERM : errno;
  return false;
}

void CFile::RaiseFileError(long error) {
  CFileException::ThrowErrno(static_cast<int>(error));
  std::abort();  // ThrowErrno always raises
}

bool CFile::ProbeMustComeFirst(const char*, const char* newPath) { return RefusesNewName(newPath); }

std::string CFile::NameKey(const char* path) { return path; }

bool CFile::RefusesNewName(const char* path) { return !IsCreatableOnEveryPlatform(path); }

bool CFile::IsSameFile(const char* a, const char* b) {
  struct stat stA, stB;
  return stat(a, &stA) == 0 && stat(b, &stB) == 0 && stA.st_dev == stB.st_dev && stA.st_ino == stB.st_ino;
}

// A state's device costs nothing extra here: nothing to remember.
void* CVolumeScope::NewCache() { return nullptr; }
void CVolumeScope::DeleteCache(void*) {}
