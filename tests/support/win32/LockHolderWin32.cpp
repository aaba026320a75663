/*
 * Takes a lock on a second thread of this process, which plays the other copy of the program. The
 * constructor waits for the ready event before it reads held, while the thread goes on to wait for
 * go. Finish sets go and waits for the thread to end; Crash does the same but has the locks left
 * unreleased.
 */
#include <windows.h>

#include <stdexcept>

#include "LockHolder.h"
#include "FolderLock.h"
#include "PassLock.h"

struct LockHolder::Impl {
  std::string path;
  LockKind kind = LockKind::journal;
  HANDLE ready = nullptr;
  HANDLE go = nullptr;
  HANDLE thread = nullptr;
  bool held = false;
  bool crash = false;
};

namespace {

DWORD WINAPI HoldLock(void* context) {
  auto* impl = static_cast<LockHolder::Impl*>(context);
  // Never released when told to crash: the thread's end abandons the mutex.
  struct Locks {
    CPassLock journal;
    CFolderLock folder;
  };
  auto* locks = new Locks;
  impl->held = impl->kind == LockKind::journal
                   ? locks->journal.TryAcquire(impl->path.c_str())
                   : locks->folder.TryAcquire(impl->path.c_str()) == CFolderLock::Take::taken;
  SetEvent(impl->ready);
  WaitForSingleObject(impl->go, INFINITE);
  if (!impl->crash) delete locks;
  return 0;
}

}  // namespace

LockHolder::LockHolder(const std::string& path, LockKind kind) : m_impl(std::make_unique<Impl>()) {
  m_impl->path = path;
  m_impl->kind = kind;
  m_impl->ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  m_impl->go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  m_impl->thread = CreateThread(nullptr, 0, HoldLock, m_impl.get(), 0, nullptr);
  if (!m_impl->thread || WaitForSingleObject(m_impl->ready, 30000) != WAIT_OBJECT_0 || !m_impl->held) {
    throw std::runtime_error("the other copy could not take the lock");
  }
}

LockHolder::~LockHolder() {
  Finish();
  CloseHandle(m_impl->ready);
  CloseHandle(m_impl->go);
}

void LockHolder::Crash() {
  // Must be set before Finish signals go, because the thread reads it on waking.
  m_impl->crash = true;
  Finish();
}

void LockHolder::Finish() {
  // A null thread marks a finished holder, so the destructor may call this again after Finish or
  // Crash.
  if (!m_impl->thread) return;
  SetEvent(m_impl->go);
  WaitForSingleObject(m_impl->thread, 30000);
  CloseHandle(m_impl->thread);
  m_impl->thread = nullptr;
}
