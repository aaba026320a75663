// The walk's folders on POSIX: each subfolder opened from its parent's
// descriptor with O_NOFOLLOW, so that neither a link nor a path that
// changed under the walk leads it anywhere else.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "Walk.h"

namespace {

WalkError ErrorOf(int number) {
  switch (number) {
    case EACCES:
    case EPERM:
      return WalkError::denied;
    case ENOENT:
    case ENOTDIR:
      return WalkError::gone;
    case ELOOP:  // O_NOFOLLOW met a link
      return WalkError::link;
    default:
      return WalkError::other;
  }
}

CFolderIdentity IdentityOf(const struct stat& st) {
  CFolderIdentity identity;
  identity.volume = static_cast<uint64_t>(st.st_dev);
  identity.index = static_cast<uint64_t>(st.st_ino);
  return identity;
}

// The identity of an open descriptor that must be a folder.
bool FolderIdentityOf(int fd, CFolderIdentity& identity, WalkError& error) {
  struct stat st;
  if (fstat(fd, &st) != 0) {
    error = ErrorOf(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    error = WalkError::gone;
    return false;
  }
  identity = IdentityOf(st);
  return true;
}

}  // namespace

CWalkFolder::~CWalkFolder() {
  if (m_handle != -1) close(static_cast<int>(m_handle));
}

bool CWalkFolder::OpenRoot(const CString& path, CFolderIdentity& identity, WalkError& error) {
  const int fd = open(path.GetString(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd == -1) {
    error = ErrorOf(errno);
    return false;
  }
  m_handle = fd;
  return FolderIdentityOf(fd, identity, error);
}

bool CWalkFolder::OpenChild(const CWalkFolder& parent, const CString& name, CFolderIdentity& identity,
                            WalkError& error) {
  const int fd = openat(static_cast<int>(parent.m_handle), name.GetString(),
                        O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd == -1) {
    error = ErrorOf(errno);
    return false;
  }
  m_handle = fd;
  return FolderIdentityOf(fd, identity, error);
}

bool CWalkFolder::ListSubfolders(std::vector<CSubfolder>& subfolders, bool times, WalkError& error) {
  // The listing gets a descriptor of its own, so that this one stays to
  // open the subfolders from.
  const int listed = openat(static_cast<int>(m_handle), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = listed == -1 ? nullptr : fdopendir(listed);
  if (!dir) {
    error = ErrorOf(errno);
    if (listed != -1) close(listed);
    return false;
  }
  errno = 0;
  while (const struct dirent* entry = readdir(dir)) {
    const CString name = entry->d_name;
    if (name == "." || name == "..") continue;
    bool isFolder = entry->d_type == DT_DIR;
    struct stat st;
    bool stated = false;
    if (entry->d_type == DT_UNKNOWN || (isFolder && times)) {
      stated = fstatat(static_cast<int>(m_handle), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0;
      isFolder = stated && S_ISDIR(st.st_mode);
    }
    if (!isFolder) {
      errno = 0;
      continue;
    }
    CSubfolder sub{name, entry->d_name[0] == '.'};
    if (times && stated) sub.mtime = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    subfolders.push_back(sub);
    errno = 0;
  }
  const int readError = errno;
  closedir(dir);
  if (readError != 0) {
    error = ErrorOf(readError);
    return false;
  }
  return true;
}

std::string IdentityText(const CFolderIdentity& identity) {
  char text[48];
  std::snprintf(text, sizeof text, "%llx-%llx", static_cast<unsigned long long>(identity.volume),
                static_cast<unsigned long long>(identity.index));
  return text;
}
