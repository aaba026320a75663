#include <windows.h>

#include <cstdio>

#include "FolderLock.h"
#include "HeldFolder.h"
#include "System.h"

bool QueryUserPlace(CString& dir) {
  // Windows gives every user a temporary directory of the user's own.
  char temp[MAX_PATH + 1];
  const unsigned length = QueryTempPath(temp, sizeof temp);
  if (length == 0 || length >= sizeof temp) return false;
  dir = CString(temp, static_cast<int>(length));
  return true;
}

std::string CFolderLock::Identity(const char* dir) {
  // Opening a directory needs the backup flag; nothing is read or written.
  HANDLE handle = CreateFileA(dir, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::string();
  BY_HANDLE_FILE_INFORMATION info;
  const BOOL known = GetFileInformationByHandle(handle, &info);
  CloseHandle(handle);
  if (!known || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return std::string();
  char text[32];
  std::snprintf(text, sizeof text, "%08lx-%08lx%08lx", static_cast<unsigned long>(info.dwVolumeSerialNumber),
                static_cast<unsigned long>(info.nFileIndexHigh), static_cast<unsigned long>(info.nFileIndexLow));
  return text;
}

CFolderLock::Take CFolderLock::TryAcquire(const char* dir) { return TryAcquireFor(Identity(dir)); }

CFolderLock::Take CFolderLock::TryAcquire(const CHeldFolder& folder) { return TryAcquireFor(folder.Identity()); }

CFolderLock::Take CFolderLock::TryAcquireFor(const std::string& identity) {
  Release();
  if (identity.empty()) return Take::unplaceable;
  const std::string name = "Local\\Nomvane.Folder." + identity;
  HANDLE mutex = CreateMutexA(nullptr, FALSE, name.c_str());
  if (!mutex) return Take::unplaceable;
  // WAIT_ABANDONED: the copy that held it ended without letting go; the
  // lock is this one's now.
  const DWORD waited = WaitForSingleObject(mutex, 0);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    CloseHandle(mutex);
    return Take::busy;
  }
  m_handle = reinterpret_cast<intptr_t>(mutex);
  return Take::taken;
}

void CFolderLock::Release() {
  if (m_handle == -1) return;
  HANDLE mutex = reinterpret_cast<HANDLE>(m_handle);
  ReleaseMutex(mutex);
  CloseHandle(mutex);
  m_handle = -1;
}
