/*
 * Keeps one number as decimal text in a file, under an exclusive lock held from Open to Close. A
 * caller that reads the number and writes the next one within that span is not interleaved with
 * another that opens the file this way.
 */
#include <windows.h>

#include <cstdio>

#include "CounterFile.h"

bool CCounterFile::Open(const char* path) {
  Close();
  // Sharing lets a second opener get its handle and then wait at the lock, instead of failing
  // here.
  HANDLE handle = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  // The lock of the file's first byte, waited for; the file need not reach
  // that far.
  OVERLAPPED at = {};
  if (GetFileType(handle) != FILE_TYPE_DISK || !LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at)) {
    CloseHandle(handle);
    return false;
  }
  m_handle = reinterpret_cast<intptr_t>(handle);
  return true;
}

bool CCounterFile::Read(uint64_t& value) const {
  if (m_handle == -1) return false;
  char text[32];
  OVERLAPPED at = {};
  DWORD got = 0;
  // The zeroed OVERLAPPED reads from offset 0 wherever the file pointer stands. An empty file
  // holds no number and fails.
  if (!ReadFile(reinterpret_cast<HANDLE>(m_handle), text, sizeof text - 1, &got, &at) || got == 0) return false;
  text[got] = '\0';
  unsigned long long number = 0;
  int used = 0;
  // The whole text must be used up: "12\n" uses 3 of 3 bytes, while "12x" uses 2 of 3 and is
  // refused.
  if (std::sscanf(text, "%20llu\n%n", &number, &used) != 1 || used != static_cast<int>(got)) return false;
  value = number;
  return true;
}

bool CCounterFile::Write(uint64_t value) {
  if (m_handle == -1) return false;
  char text[32];
  const int length = std::snprintf(text, sizeof text, "%llu\n", static_cast<unsigned long long>(value));
  HANDLE handle = reinterpret_cast<HANDLE>(m_handle);
  OVERLAPPED at = {};
  DWORD written = 0;
  LARGE_INTEGER end;
  end.QuadPart = length;
  // The file is cut to the new length, or "7\n" written over "100\n" would leave old digits
  // behind.
  if (WriteFile(handle, text, static_cast<DWORD>(length), &written, &at) && written == static_cast<DWORD>(length) &&
      SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) && SetEndOfFile(handle)) {
    return true;
  }
  // Holding no number (which needs no room) rather than an old one.
  end.QuadPart = 0;
  if (SetFilePointerEx(handle, end, nullptr, FILE_BEGIN)) SetEndOfFile(handle);
  return false;
}

void CCounterFile::Close() {
  if (m_handle == -1) return;
  HANDLE handle = reinterpret_cast<HANDLE>(m_handle);
  OVERLAPPED at = {};
  UnlockFileEx(handle, 0, 1, 0, &at);
  CloseHandle(handle);
  m_handle = -1;
}
