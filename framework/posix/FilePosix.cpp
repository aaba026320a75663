#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "File.h"
#include "FileException.h"
#include "FileFind.h"

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace {

bool HasWildcard(const char* text) { return std::strpbrk(text, "*?") != nullptr; }

// Attributes as Windows would report them: dotfiles are hidden (as Wine
// shows them), and only a real directory is a directory (a symbolic link
// is not).
uint32_t AttributesOf(const std::string& directory, const char* name, unsigned char type = DT_UNKNOWN) {
  uint32_t attributes = 0;
  if (name[0] == '.') attributes |= kAttributeHidden;
  if (type == DT_UNKNOWN) {
    struct stat st;
    if (lstat((directory + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) attributes |= kAttributeDirectory;
  } else if (type == DT_DIR) {
    attributes |= kAttributeDirectory;
  }
  return attributes;
}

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

std::string CFile::NameKey(const char* path) { return path; }

bool CFile::RefusesNewName(const char* path) { return !IsCreatableOnEveryPlatform(path); }

bool CFile::IsSameFile(const char* a, const char* b) {
  struct stat stA, stB;
  return stat(a, &stA) == 0 && stat(b, &stB) == 0 && stA.st_dev == stB.st_dev && stA.st_ino == stB.st_ino;
}

CVolumeScope::CVolumeScope() = default;
CVolumeScope::~CVolumeScope() = default;
void* CVolumeScope::Innermost() { return nullptr; }
