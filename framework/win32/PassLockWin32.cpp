#include <windows.h>

#include <cstdio>

#include "PassLock.h"

namespace {

// The mutex's name: a hash of the journal's full path in capitals, since
// two spellings of the temporary directory (letter case, a doubled
// separator) name the same journal.
void MutexName(const char* journal, char* name, size_t size) {
  char full[MAX_PATH * 2];
  const DWORD length = GetFullPathNameA(journal, sizeof full, full, nullptr);
  if (length == 0 || length >= sizeof full) std::snprintf(full, sizeof full, "%s", journal);
  CharUpperA(full);
  uint64_t hash = 14695981039346656037ULL;
  for (const char* p = full; *p; ++p) {
    hash ^= static_cast<unsigned char>(*p);
    hash *= 1099511628211ULL;
  }
  std::snprintf(name, size, "Local\\Nomvane.Journal.%08lx%08lx", static_cast<unsigned long>(hash >> 32),
                static_cast<unsigned long>(hash & 0xFFFFFFFFu));
}

}  // namespace

bool CPassLock::TryAcquire(const char* journal) {
  Release();
  char name[64];
  MutexName(journal, name, sizeof name);
  HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
  if (!mutex) return true;
  // WAIT_ABANDONED: the copy that held it ended without letting go; the
  // lock is this one's now.
  const DWORD waited = WaitForSingleObject(mutex, 0);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    CloseHandle(mutex);
    return false;
  }
  m_handle = reinterpret_cast<intptr_t>(mutex);
  return true;
}

void CPassLock::Release() {
  if (m_handle == -1) return;
  HANDLE mutex = reinterpret_cast<HANDLE>(m_handle);
  ReleaseMutex(mutex);
  CloseHandle(mutex);
  m_handle = -1;
}
