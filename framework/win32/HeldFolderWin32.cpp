#include <windows.h>

#include <cstdio>
#include <cstring>

#include "HeldFolder.h"
#include "NameCalls.h"
#include "Platform.h"

namespace {

constexpr DWORD kHeldSharing = FILE_SHARE_READ | FILE_SHARE_WRITE;

}  // namespace

CHeldFolder::Hold CHeldFolder::OpenHandle(const CString& dir, DWORD flags) {
  Release();
  // No delete sharing: while the handle is open the system refuses to
  // rename, remove or replace the folder, so the paths built from its name
  // name this folder for the whole run. Reading and writing stay shared:
  // others may still work in it, as they could before.
  HANDLE handle = names::OpenPath(dir.GetString(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, kHeldSharing,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags);
  // A folder that may not be listed is held by its attributes alone (which
  // keeps nobody from renaming it), and its listing then finds nothing, as
  // it did before.
  if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
    handle = names::OpenPath(dir.GetString(), FILE_READ_ATTRIBUTES, kHeldSharing, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS | flags);
  }
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_DIRECTORY
               ? Hold::missing
               : Hold::refused;
  }
  BY_HANDLE_FILE_INFORMATION info;
  const DWORD refused = (flags & FILE_FLAG_OPEN_REPARSE_POINT) != 0 ? FILE_ATTRIBUTE_REPARSE_POINT : 0;
  if (!GetFileInformationByHandle(handle, &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
      (info.dwFileAttributes & refused) != 0) {
    CloseHandle(handle);
    return Hold::missing;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%08lx-%08lx%08lx", static_cast<unsigned long>(info.dwVolumeSerialNumber),
                static_cast<unsigned long>(info.nFileIndexHigh), static_cast<unsigned long>(info.nFileIndexLow));
  m_identity = text;
  m_handle = reinterpret_cast<intptr_t>(handle);
  m_dir = dir;
  m_prefix = dir + kPathSeparator;
  return Hold::held;
}

CHeldFolder::Hold CHeldFolder::Open(const CString& dir) { return OpenHandle(dir, 0); }

CHeldFolder::Hold CHeldFolder::OpenBelow(const CHeldFolder& parent, const CString& name) {
  if (parent.m_handle == -1) {
    Release();
    return Hold::missing;
  }
  const CString path = parent.m_prefix + name;
  // Wine opens a Linux link's target even so, and shows the link as a
  // reparse point only in its parent's listing: that is asked too.
  WIN32_FIND_DATAW data;
  const HANDLE find = names::FindFirst(path.GetString(), data);
  if (find == INVALID_HANDLE_VALUE) {
    Release();
    return Hold::missing;
  }
  FindClose(find);
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    Release();
    return Hold::missing;
  }
  return OpenHandle(path, FILE_FLAG_OPEN_REPARSE_POINT);
}

CHeldFolder::Hold CHeldFolder::OpenSame(const CHeldFolder& other) {
  Release();
  if (other.m_handle == -1) return Hold::missing;
  HANDLE copy = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), reinterpret_cast<HANDLE>(other.m_handle), GetCurrentProcess(), &copy, 0,
                       FALSE, DUPLICATE_SAME_ACCESS)) {
    return Hold::refused;
  }
  m_handle = reinterpret_cast<intptr_t>(copy);
  m_dir = other.m_dir;
  m_prefix = other.m_prefix;
  m_identity = other.m_identity;
  return Hold::held;
}

void CHeldFolder::Release() {
  if (m_handle == -1) return;
  CloseHandle(reinterpret_cast<HANDLE>(m_handle));
  m_handle = -1;
  m_dir = CString();
  m_prefix = CString();
  m_identity.clear();
}

const char* CHeldFolder::Below(const CString& path) const {
  if (m_handle == -1 || path.GetLength() <= m_prefix.GetLength()) return nullptr;
  if (std::strncmp(path.GetString(), m_prefix.GetString(), static_cast<size_t>(m_prefix.GetLength())) != 0) {
    return nullptr;
  }
  return path.GetString() + m_prefix.GetLength();
}

// Asked once, at the opening: asking a handle for its volume reaches the
// volume's driver (under Wine another process).
std::string CHeldFolder::Identity() const { return m_identity; }

std::unique_ptr<FindSource> CHeldFolder::List(FindEntry& first) const {
  if (m_handle == -1) return nullptr;
  return StartPlatformFind(m_prefix + "*.*", first);
}

std::unique_ptr<FindSource> CHeldFolder::Find(const CString& pattern, FindEntry& first) const {
  return StartPlatformFind(pattern, first);
}

// The folder cannot change while it is held: its entries' paths, built
// from its name, name its entries.
CFile::Probe CHeldFolder::ProbeNew(const CString& path) const { return CFile::ProbeNew(path); }
bool CHeldFolder::GetStatus(const CString& path) const { return CFile::GetStatus(path); }
void CHeldFolder::Remove(const CString& path) const { CFile::Remove(path); }
void CHeldFolder::Rename(const CString& oldPath, const CString& newPath) const { CFile::Rename(oldPath, newPath); }
bool CHeldFolder::TryRename(const CString& oldPath, const CString& newPath, long& error) const {
  return CFile::TryRename(oldPath, newPath, error);
}
bool CHeldFolder::GetState(const CString& path, CFileState& state) const { return CFile::GetState(path, state); }
bool CHeldFolder::IsSameFile(const CString& a, const CString& b) const { return CFile::IsSameFile(a, b); }

bool CHeldFolder::ReadStart(const CString& path, size_t most, std::string& bytes, long& error) const {
  bytes.clear();
  // Shared every way, so that nobody working on the file is kept from it;
  // a reparse point is opened itself, not followed.
  HANDLE handle = CreateFileA(path.GetString(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN,
                              nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = static_cast<long>(GetLastError());
    return false;
  }
  bool ok = true;
  // A reserved device name (NUL, CON) opens the device, a pipe its end:
  // only a file on a disk is read (a link opened itself reads as empty).
  if (GetFileType(handle) == FILE_TYPE_DISK) {
    bytes.resize(most);
    size_t got = 0;
    while (got < most) {
      DWORD read = 0;
      const DWORD ask = static_cast<DWORD>(most - got > 0x100000 ? 0x100000 : most - got);
      if (!ReadFile(handle, &bytes[got], ask, &read, nullptr)) {
        error = static_cast<long>(GetLastError());
        ok = false;
        break;
      }
      if (read == 0) break;
      got += read;
    }
    bytes.resize(ok ? got : 0);
  }
  CloseHandle(handle);
  return ok;
}
