// Keeps two running copies of the program (two windows, or a window and the
// command line) from running passes over one journal at once: the second
// pass would remove the first one's journal, and the first could then
// rename a file a second time. A pass holds the lock from before its
// journal is opened until it ends; the window's close removes a left-over
// journal only while it can take the lock. A copy that ended without
// letting go (a crash, a kill) holds nothing: the system frees the lock
// with the process.
#pragma once

#include <cstdint>

class CPassLock {
 public:
  CPassLock() = default;
  CPassLock(const CPassLock&) = delete;
  CPassLock& operator=(const CPassLock&) = delete;
  ~CPassLock() { Release(); }

  // Takes the lock that belongs to the journal under `journal` (Windows: a
  // named mutex of the journal's full path, letter case aside; POSIX: an
  // advisory lock on the journal's directory). False when another running
  // copy holds it. Where the lock cannot be had at all (the directory cannot
  // be opened), true: the journal's own open then decides.
  bool TryAcquire(const char* journal);
  void Release();

 private:
  intptr_t m_handle = -1;
};
