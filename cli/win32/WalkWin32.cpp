// The walk's folders on Windows: a subfolder is taken from its parent's
// listing only when it is a folder and no reparse point (a junction, a
// symbolic link, a mount point), and its identity is asked of the folder
// itself, opened without following a reparse point.
#include <windows.h>

#include <cstdio>

#include "NameCalls.h"
#include "Walk.h"

namespace {

WalkError ErrorOf(DWORD code) {
  switch (code) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return WalkError::denied;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:
      return WalkError::gone;
    default:
      return WalkError::other;
  }
}

// Opens `path` for its attributes only, as a folder, sharing everything so
// that no pass of another program is disturbed.
bool IdentityOfFolder(const CString& path, DWORD flags, CFolderIdentity& identity, WalkError& error) {
  const HANDLE handle =
      names::OpenPath(path.GetString(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags);
  if (handle == INVALID_HANDLE_VALUE) {
    error = ErrorOf(GetLastError());
    return false;
  }
  BY_HANDLE_FILE_INFORMATION info;
  const BOOL known = GetFileInformationByHandle(handle, &info);
  const DWORD code = GetLastError();
  CloseHandle(handle);
  if (!known) {
    error = ErrorOf(code);
    return false;
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    error = WalkError::link;
    return false;
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    error = WalkError::gone;
    return false;
  }
  identity.volume = info.dwVolumeSerialNumber;
  identity.index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

}  // namespace

CWalkFolder::~CWalkFolder() = default;

bool CWalkFolder::OpenRoot(const CString& path, CFolderIdentity& identity, WalkError& error) {
  m_path = path;
  // DIR itself may be reached through a junction the user named.
  return IdentityOfFolder(path, 0, identity, error);
}

bool CWalkFolder::OpenChild(const CWalkFolder& parent, const CString& name, CFolderIdentity& identity,
                            WalkError& error) {
  m_path = parent.m_path + "\\" + name;
  return IdentityOfFolder(m_path, FILE_FLAG_OPEN_REPARSE_POINT, identity, error);
}

bool CWalkFolder::ListSubfolders(std::vector<CSubfolder>& subfolders, bool times, WalkError& error) {
  WIN32_FIND_DATAW data;
  const HANDLE find = names::FindFirst((m_path + "\\*").GetString(), data);
  if (find == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    // A drive root lists without "." and ".."; an empty folder always has them.
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_NO_MORE_FILES) return true;
    error = ErrorOf(code);
    return false;
  }
  do {
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) continue;
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) continue;
    // A folder whose name the names' set cannot write comes as its
    // likeness, which no path reaches: the walk finds it gone.
    std::string text;
    names::FromWide(names::CodePage(), data.cFileName, static_cast<int>(wcslen(data.cFileName)), text);
    const CString name = text;
    if (name == "." || name == "..") continue;
    CSubfolder sub{name, (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0};
    if (times) {
      sub.mtime = static_cast<int64_t>((static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                                       data.ftLastWriteTime.dwLowDateTime);
    }
    subfolders.push_back(sub);
  } while (FindNextFileW(find, &data));
  const DWORD code = GetLastError();
  FindClose(find);
  if (code != ERROR_NO_MORE_FILES) {
    error = ErrorOf(code);
    return false;
  }
  return true;
}

std::string IdentityText(const CFolderIdentity& identity) {
  char text[32];
  std::snprintf(text, sizeof text, "%08lx-%08lx%08lx", static_cast<unsigned long>(identity.volume),
                static_cast<unsigned long>(identity.index >> 32), static_cast<unsigned long>(identity.index & 0xffffffffu));
  return text;
}
