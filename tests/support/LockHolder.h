// Another running copy of the program holding the pass lock of a journal,
// or the lock of a folder, as its pass would. POSIX: a child process; Windows: another thread (a
// named mutex belongs to a thread, so another thread of this process meets
// it as another process would).
#pragma once

#include <memory>
#include <string>

enum class LockKind { journal, folder };

class LockHolder {
 public:
  // Returns once the other copy holds the lock of `path`: a journal's, or
  // a folder's.
  explicit LockHolder(const std::string& path, LockKind kind = LockKind::journal);
  ~LockHolder();
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  // The other copy ends without letting go of the lock: killed (POSIX) or
  // its thread gone (Windows, which leaves the mutex abandoned).
  void Crash();
  // The other copy lets go and ends normally.
  void Finish();

  struct Impl;

 private:
  std::unique_ptr<Impl> m_impl;
};
