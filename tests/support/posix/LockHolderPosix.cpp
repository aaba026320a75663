/*
 * Takes a lock in a forked child process, so that a test can meet a lock held by someone else. Two
 * pipes join the processes: on one the child reports whether it got the lock, on the other it
 * waits until the parent finishes it. Crash kills the child instead.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "LockHolder.h"
#include "FolderLock.h"
#include "PassLock.h"

struct LockHolder::Impl {
  pid_t child = -1;
  int toChild = -1;
};

LockHolder::LockHolder(const std::string& path, LockKind kind) : m_impl(std::make_unique<Impl>()) {
  int ready[2], go[2];
  if (pipe(ready) != 0 || pipe(go) != 0) throw std::runtime_error("pipe");
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork");
  if (child == 0) {
    close(ready[0]);
    close(go[1]);
    CPassLock lock;
    CFolderLock folder;
    const bool taken = kind == LockKind::journal ? lock.TryAcquire(path.c_str())
                                                 : folder.TryAcquire(path.c_str()) == CFolderLock::Take::taken;
    const char held = taken ? '1' : '0';
    if (write(ready[1], &held, 1) != 1) _exit(1);
    char byte;
    // Holds the lock until told to finish (or the pipe closes).
    while (read(go[0], &byte, 1) < 0) {
    }
    lock.Release();
    folder.Release();
    _exit(0);
  }
  // With this end left open, the read below would wait forever if the child died before answering.
  close(ready[1]);
  close(go[0]);
  m_impl->child = child;
  m_impl->toChild = go[1];
  char held = '0';
  const bool answered = read(ready[0], &held, 1) == 1;
  close(ready[0]);
  if (!answered || held != '1') throw std::runtime_error("the other copy could not take the lock");
}

LockHolder::~LockHolder() { Finish(); }

void LockHolder::Crash() {
  if (m_impl->child < 0) return;
  // SIGKILL skips the child's Release calls, so the lock is left as a dying process leaves it.
  kill(m_impl->child, SIGKILL);
  waitpid(m_impl->child, nullptr, 0);
  close(m_impl->toChild);
  m_impl->child = -1;
}

void LockHolder::Finish() {
  if (m_impl->child < 0) return;
  const char byte = 'g';
  if (write(m_impl->toChild, &byte, 1) != 1) kill(m_impl->child, SIGKILL);
  close(m_impl->toChild);
  waitpid(m_impl->child, nullptr, 0);
  // Makes a later call, such as the destructor's, return at once.
  m_impl->child = -1;
}
