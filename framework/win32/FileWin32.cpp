#include <windows.h>

#include "File.h"
#include "FileException.h"
#include "FileFind.h"

namespace {

class Win32FindSource : public FindSource {
 public:
  explicit Win32FindSource(HANDLE handle) : m_handle(handle) {}
  ~Win32FindSource() override { FindClose(m_handle); }
  bool Next(FindEntry& entry) override {
    WIN32_FIND_DATAA data;
    if (!FindNextFileA(m_handle, &data)) return false;
    entry.name = data.cFileName;
    entry.attributes = data.dwFileAttributes;
    return true;
  }

 private:
  HANDLE m_handle;
};

}  // namespace

std::unique_ptr<FindSource> StartPlatformFind(const CString& pattern, FindEntry& first) {
  WIN32_FIND_DATAA data;
  HANDLE handle = FindFirstFileA(pattern, &data);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  first.name = data.cFileName;
  first.attributes = data.dwFileAttributes;
  return std::make_unique<Win32FindSource>(handle);
}

bool CFile::CreateNew(const char* path) {
  Close();
  HANDLE handle = CreateFileA(path, GENERIC_READ, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  m_handle = reinterpret_cast<intptr_t>(handle);
  return true;
}

bool CFile::TryRemove(const char* path) { return DeleteFileA(path) != FALSE; }

bool CFile::IsDiskFile() const {
  return m_handle != -1 && GetFileType(reinterpret_cast<HANDLE>(m_handle)) == FILE_TYPE_DISK;
}

void CFile::Close() {
  if (m_handle != -1) CloseHandle(reinterpret_cast<HANDLE>(m_handle));
  m_handle = -1;
}

bool CFile::GetStatus(const char* path) {
  FindEntry entry;
  return StartPlatformFind(path, entry) != nullptr;
}

void CFile::Remove(const char* path) {
  if (!DeleteFileA(path)) CFileException::ThrowOsError(static_cast<long>(GetLastError()));
}

void CFile::Rename(const char* oldPath, const char* newPath) {
  if (!MoveFileA(oldPath, newPath)) CFileException::ThrowOsError(static_cast<long>(GetLastError()));
}

namespace {

bool FileIdentity(const char* path, BY_HANDLE_FILE_INFORMATION& info) {
  HANDLE handle = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const BOOL ok = GetFileInformationByHandle(handle, &info);
  CloseHandle(handle);
  return ok != FALSE;
}

}  // namespace

bool CFile::IsSameFile(const char* a, const char* b) {
  BY_HANDLE_FILE_INFORMATION infoA, infoB;
  return FileIdentity(a, infoA) && FileIdentity(b, infoB) &&
         infoA.dwVolumeSerialNumber == infoB.dwVolumeSerialNumber &&
         infoA.nFileIndexHigh == infoB.nFileIndexHigh && infoA.nFileIndexLow == infoB.nFileIndexLow;
}
