/*
 * Writes a file of records through one handle, with m_used counting the bytes of completed
 * appends. Create starts it at zero, Append writes at that offset and moves it on, WriteAt
 * rewrites only below it, and Close cuts the file back to it. While the handle is -1 no file is
 * open, and Append, WriteAt and Close answer false.
 */
#include <windows.h>

#include "NameCalls.h"
#include "RecordFile.h"

namespace {

// At an offset of its own, so that a rewrite in place and an append never
// share a file position.
bool WriteWhole(HANDLE handle, const void* data, size_t size, uint64_t offset) {
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD written = 0;
  return WriteFile(handle, data, static_cast<DWORD>(size), &written, &at) && written == size;
}

}  // namespace

bool CRecordFile::Create(const char* path) {
  Close(false);
  HANDLE handle = names::OpenPath(path, GENERIC_WRITE, FILE_SHARE_READ, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
  if (handle == INVALID_HANDLE_VALUE) return false;
  m_handle = reinterpret_cast<intptr_t>(handle);
  m_used = 0;
  return true;
}

bool CRecordFile::Append(const void* data, size_t size) {
  if (m_handle == -1 || !WriteWhole(reinterpret_cast<HANDLE>(m_handle), data, size, m_used)) return false;
  // Moved only after a whole write, so the next append overwrites what a failed one left.
  m_used += size;
  return true;
}

bool CRecordFile::WriteAt(uint64_t offset, const void* data, size_t size) {
  if (m_handle == -1 || offset + size > m_used) return false;
  return WriteWhole(reinterpret_cast<HANDLE>(m_handle), data, size, offset);
}

bool CRecordFile::Close(bool sync) {
  if (m_handle == -1) return false;
  HANDLE handle = reinterpret_cast<HANDLE>(m_handle);
  // What a failed append wrote of its record goes.
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(m_used);
  bool ok = SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) && SetEndOfFile(handle);
  // The flush stands before `ok`, so it runs even when the cut failed.
  if (sync) ok = FlushFileBuffers(handle) && ok;
  CloseHandle(handle);
  m_handle = -1;
  return ok;
}

const bool CRecordFile::kSyncsFileSystem = false;

bool CRecordFile::SyncFileSystem(const char* /*dir*/) { return false; }
