// A folder opened once and held for a whole pass, dry run or undo, so that
// nobody can put another folder in its place while the run works in it.
// Its path is resolved once, at Hold; every later call reaches the
// folder's entries through what was opened, never through the path again:
// POSIX holds a directory descriptor and works with the *at calls under it
// (a folder swapped for a symbolic link meanwhile redirects nothing);
// Windows holds a handle to the folder opened without delete sharing, so
// that the folder cannot be renamed, removed or replaced while it is held,
// and builds the entries' paths from the name it resolved.
//
// The calls take full paths as a pass builds them (the folder as held, one
// separator, the rest); a path that does not begin so (the journal, in the
// user's own place) is reached by its path, as before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "CString.h"
#include "File.h"
#include "FileFind.h"

class CHeldFolder {
 public:
  CHeldFolder() = default;
  CHeldFolder(const CHeldFolder&) = delete;
  CHeldFolder& operator=(const CHeldFolder&) = delete;
  ~CHeldFolder() { Release(); }

  enum class Hold {
    held,     // the folder is open, and this one's until Release
    missing,  // nothing is there, or no folder
    refused,  // it is there but cannot be opened
  };
  Hold Open(const CString& dir);
  // The folder `name` directly in `parent`, reached from what `parent`
  // holds and never through a link (on Windows no reparse point): missing
  // when it is a link now, or no folder. The path is the parent's, one
  // separator and the name.
  Hold OpenBelow(const CHeldFolder& parent, const CString& name);
  // A second hold of the folder `other` holds, under the same path: the
  // same folder whatever its path leads to now.
  Hold OpenSame(const CHeldFolder& other);
  void Release();
  bool IsHeld() const { return m_handle != -1; }
  // The folder as the paths of its entries begin.
  const CString& Path() const { return m_dir; }

  // The held folder's identity as a short text of hex digits, the same as
  // CFolderLock::Identity gives for its path; empty when none is held.
  std::string Identity() const;

  // Every entry of the folder ("." and ".." too), as CFileFind's backend
  // lists "DIR\*.*"; null when there is none or it cannot be listed.
  std::unique_ptr<FindSource> List(FindEntry& first) const;

  // The entries a pattern (a path whose last part may hold wildcards)
  // yields, as CFileFind::FindFile lists it, under the held folder.
  std::unique_ptr<FindSource> Find(const CString& pattern, FindEntry& first) const;

  // As CFile's calls of the same names, under the held folder.
  CFile::Probe ProbeNew(const CString& path) const;
  bool GetStatus(const CString& path) const;
  void Remove(const CString& path) const;
  void Rename(const CString& oldPath, const CString& newPath) const;
  bool TryRename(const CString& oldPath, const CString& newPath, long& error) const;
  bool GetState(const CString& path, CFileState& state) const;
  // As CPassMedium::ReadStart: the first `most` bytes of a regular file
  // under the held folder, the entry itself (a link is not followed).
  bool ReadStart(const CString& path, size_t most, std::string& bytes, long& error) const;
  bool IsSameFile(const CString& a, const CString& b) const;

  // The part of `path` below the held folder, or null when the path does
  // not begin with the folder and a separator (or nothing is held).
  const char* Below(const CString& path) const;

 private:
  // POSIX: the descriptor that `rest` (the path below the held folder, or
  // the whole path when it lies elsewhere) is reached under. Not on Windows.
  int Under(const CString& path, const char*& rest) const;
  // Windows: the folder opened with `flags` besides the backup semantics.
  Hold OpenHandle(const CString& dir, unsigned long flags);

  intptr_t m_handle = -1;  // POSIX: the directory descriptor; Windows: the HANDLE
  CString m_dir;
  CString m_prefix;  // m_dir and the separator after it
  std::string m_identity;  // Windows: asked once, at the opening
};
