// Keeps passes, dry runs' predictions and undos over one folder from
// interleaving, whichever copy of the program runs them (a window, the
// command line) and whatever temporary directory each was given: the lock
// belongs to the folder itself, by its identity (POSIX: device and inode;
// Windows: volume serial number and file index), so two spellings of one
// folder, or a link to it, share one lock, and passes over different
// folders never meet. It is held for the whole pass or undo. A copy that
// ended without letting go (a crash, a kill) holds nothing: the system
// frees the lock with the process.
#pragma once

#include <cstdint>
#include <string>

#include "CString.h"

class CHeldFolder;

class CFolderLock {
 public:
  CFolderLock() = default;
  CFolderLock(const CFolderLock&) = delete;
  CFolderLock& operator=(const CFolderLock&) = delete;
  ~CFolderLock() { Release(); }

  enum class Take {
    taken,        // this one's now, until Release or the object's end
    busy,         // another running pass or undo over the folder holds it
    unplaceable,  // the folder cannot be identified, or the lock has no place
  };
  Take TryAcquire(const char* dir);
  // The lock of the folder that `folder` holds, by what it holds.
  Take TryAcquire(const CHeldFolder& folder);
  void Release();
  bool Held() const { return m_handle != -1; }

  // The folder's identity as a short text of hex digits (for file names of
  // the folder's own); empty when the folder cannot be identified.
  static std::string Identity(const char* dir);

 private:
  Take TryAcquireFor(const std::string& identity);

  intptr_t m_handle = -1;
  std::string m_path;  // POSIX: the lock file, removed at the release
};

// The place of this user's own for the command line's journals, ending in a
// separator. POSIX: $XDG_RUNTIME_DIR/nomvane when XDG_RUNTIME_DIR is set,
// else nomvane-UID in the temporary directory; created with mode 0700 and
// refused unless it is a directory owned by the user with exactly that
// mode, so that another user can neither block a pass nor read its
// journal. The POSIX lock files lie in the same kind of place, but in /tmp
// rather than the temporary directory when XDG_RUNTIME_DIR is not set.
// Windows: the user's temporary directory (the locks are named mutexes of
// the user's session). False when there is no such place.
bool QueryUserPlace(CString& dir);
