#include <windows.h>

#include "RecordFile.h"

bool CRecordFile::Create(const char* path) {
  Close(false);
  HANDLE handle = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  m_handle = reinterpret_cast<intptr_t>(handle);
  m_used = 0;
  return true;
}

bool CRecordFile::Grow() { return false; }

bool CRecordFile::Append(const void* data, size_t size) {
  DWORD written = 0;
  if (m_handle == -1 ||
      !WriteFile(reinterpret_cast<HANDLE>(m_handle), data, static_cast<DWORD>(size), &written, nullptr) ||
      written != size) {
    return false;
  }
  m_used += written;
  return true;
}

bool CRecordFile::Close(bool sync) {
  if (m_handle == -1) return false;
  HANDLE handle = reinterpret_cast<HANDLE>(m_handle);
  const bool ok = !sync || FlushFileBuffers(handle);
  CloseHandle(handle);
  m_handle = -1;
  return ok;
}
