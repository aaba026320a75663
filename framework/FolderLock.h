// Keeps passes, dry runs' predictions and undos over one folder from
// interleaving, whichever copy of the program runs them (a window, the
// command line, a scheduled task) and whatever its environment says: the
// lock belongs to the folder itself, by its identity (POSIX: device and
// inode; Windows: volume serial number and file index), so two spellings
// of one folder, or a link to it, share one lock, and passes over
// different folders never meet. It is held for the whole pass or undo. A
// copy that ended without letting go (a crash, a kill) holds nothing: the
// system frees the lock with the process.
//
// Where it lives is derived from the user and fixed system paths only,
// never from the environment (TMPDIR, XDG_RUNTIME_DIR, HOME, TMP), so that
// a login shell, a cron job and a service of one user meet at one lock.
// POSIX: a file folder-DEV-INO.lock, taken with flock, in nomvane-UID under
// /run/lock (the system's place for locks, which a service's private /tmp
// does not hide), else under /tmp; a folder of the user's with mode 0700
// that no other user can enter. Windows: a mutex in the one namespace of
// all sessions (Global\), named by the user's SID, that only the user may
// open and whose owner must be the user. Locks of two users never meet.
#pragma once

#include <cstdint>
#include <string>

#include "CString.h"

class CHeldFolder;

// Why a lock, or a place of the user's own, could not be had.
struct CPlaceFault {
  enum class Kind {
    none,
    folderUnknown,  // the folder cannot be identified (gone, or no folder)
    foreign,        // another user's entry stands at `path`, where the user's own must be
    notPrivate,     // the user's own entry at `path` is no folder that only the user can enter
    isTheFolder,    // the place `path` is the folder being renamed (Windows: the temporary folder)
    unusable,       // nothing can be made or opened at `path` (`error`: the system's error number)
  };
  Kind kind = Kind::none;
  std::string path;
  long error = 0;
};

class CFolderLock {
 public:
  CFolderLock() = default;
  CFolderLock(const CFolderLock&) = delete;
  CFolderLock& operator=(const CFolderLock&) = delete;
  ~CFolderLock() { Release(); }

  enum class Take {
    taken,        // this one's now, until Release or the object's end
    busy,         // another running pass or undo over the folder holds it
    unplaceable,  // the folder cannot be identified, or the lock has no place (Fault tells why)
  };
  Take TryAcquire(const char* dir);
  // The lock of the folder that `folder` holds, by what it holds.
  Take TryAcquire(const CHeldFolder& folder);
  // The lock of the folder whose identity (Identity's text) is `identity`,
  // as TryAcquire would take it for that folder.
  Take TryAcquireIdentity(const std::string& identity);
  void Release();
  bool Held() const { return m_handle != -1; }
  // Why the last TryAcquire answered unplaceable.
  const CPlaceFault& Fault() const { return m_fault; }

  // The folder's identity as a short text of hex digits (for file names of
  // the folder's own); empty when the folder cannot be identified.
  static std::string Identity(const char* dir);

 private:
  friend void RemoveLeftOverLocksAndJournals();

  // TryAcquireIdentity; a clean-up, which holds the clean-up's own lock
  // already, takes without `waitOutCleanUp`.
  Take TakeByIdentity(const std::string& identity, bool waitOutCleanUp);
  // TryAcquireIdentity for the folder `dir`, whose identity is `identity`
  // (empty when it could not be told).
  Take TryAcquireFor(const std::string& identity, const std::string& dir);

  intptr_t m_handle = -1;
  std::string m_path;  // POSIX: the lock file, removed at the release
  CPlaceFault m_fault;
};

// The place of this user's own for the command line's journal of a pass
// over `dir`, ending in a separator. POSIX: nomvane-UID under /tmp, or
// under /var/tmp for a pass over /tmp itself, so that nothing of the
// program's own is ever made in the folder being renamed; made with mode
// 0700 and refused unless it is a folder of the user's with exactly that
// mode. Windows: the user's temporary folder, refused when it is `dir`
// itself. False, with `fault` telling why, when there is no such place.
constexpr const char* kOwnJournalPrefix = "nomvane-journal-";
bool QueryJournalPlace(const char* dir, CString& place, CPlaceFault& fault);

// Whether `dir` is one of the user's own places of locks and journals,
// whose files are no pass's to rename.
bool IsOwnPlace(const char* dir);

// Removes what runs that were killed left in the user's own places: lock
// files, and journals of the command line (named by their folder's
// identity), each only while its folder's lock is free, taken first. A
// copy that meets a folder's lock taken by a clean-up waits it out (a few
// calls) and is never told that the folder is busy.
void RemoveLeftOverLocksAndJournals();
