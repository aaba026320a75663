// A number kept in a small file of the user's own, read and raised under
// an exclusive lock that is held from Open to Close (or the object's end)
// and waited for when another copy holds it: for numbers that copies of
// the program take one at a time. A copy that ended without letting go
// holds nothing: the system frees the lock with the process.
#pragma once

#include <cstdint>

class CCounterFile {
 public:
  CCounterFile() = default;
  CCounterFile(const CCounterFile&) = delete;
  CCounterFile& operator=(const CCounterFile&) = delete;
  ~CCounterFile() { Close(); }

  // Opens the file (created owner-only when missing; POSIX: never through
  // a symbolic link, and only a regular file of the user's) and takes its
  // lock. False when it cannot be had.
  bool Open(const char* path);
  // The number the file holds; false when it holds none (new, or written
  // by something else).
  bool Read(uint64_t& value) const;
  // False when it could not be written; the file then holds no number.
  bool Write(uint64_t value);
  void Close();

 private:
  intptr_t m_handle = -1;
};
