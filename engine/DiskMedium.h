// The pass's medium on the disk itself, and the one probe of a new name on
// the disk that every pass uses (the shipped pass, the dry run for names no
// simulated rename touched, and CRenameJob::ProbeTarget).
#pragma once

#include <memory>

#include "CString.h"
#include "File.h"
#include "Journal.h"
#include "PassContract.h"
#include "FolderLock.h"
#include "HeldFolder.h"
#include "PassLock.h"

// Whether a file could be created under `path`: an empty file is created
// there and removed again (CFile::ProbeNew: nothing of it outlives a kill).
// The creation fails on any entry under the path, so the lookup is made
// only then, to tell a taken name from one that no file can have. A probe
// file that cannot be removed raises CFileException. Under `folder` where
// the path lies in it; the other form by the path alone.
ProbeResult ProbeOnDisk(const CHeldFolder& folder, const CString& path);
ProbeResult ProbeOnDisk(const CString& path);

// The disk at the file system's speed: the journal's lines are held in an
// index that is checked against the file before every lookup (CJournal);
// the rename is tried first and the probe made only when the rename is
// refused (or where the names say that the rename could succeed where the
// probe would not). The pass lock is held from the start until the medium
// goes. A probe file that a killed process left behind is removed first.
// Every call works under the folder held since OpenFolder.
class CDiskMedium : public CPassMedium {
 public:
  // Whose journal the pass keeps: the window's one shared journal, whose
  // lock keeps two windows' passes apart as designed, or a journal of the
  // pass's own (the command line's, per folder in the user's own place),
  // which the folder's lock alone protects.
  enum class Journal { shared, own };
  explicit CDiskMedium(Journal journal = Journal::shared) : m_sharedJournal(journal == Journal::shared) {
    CFile::RemoveLeftOverProbes();
  }
  Start OpenFolder(const CString& dir) override;
  std::unique_ptr<FindSource> List(FindEntry& first) override { return m_folder.List(first); }
  Start StartJournal(const CString& journal) override;
  bool JournalContains(const CString& fullPath) override;
  void JournalAppend(const CString& fullPath) override;
  void FinishJournal() override;
  ProbeResult ProbeTarget(const CString& path) override { return ProbeOnDisk(m_folder, path); }
  void Rename(const CString& oldPath, const CString& newPath) override;
  ProbeResult RenameIfFree(const CString& oldPath, const CString& newPath) override;
  bool FileState(const CString& path, CFileState& state) override { return m_folder.GetState(path, state); }
  bool IsSameFile(const CString& a, const CString& b) override { return m_folder.IsSameFile(a, b); }
  bool ReadStart(const CString& path, size_t most, std::string& bytes, long& error) override {
    return m_folder.ReadStart(path, most, bytes, error);
  }

  // The folder held and its lock taken, for every medium that opens one:
  // `dir` resolved, or a second hold of `heldAs` (HoldAs).
  static Start Open(CHeldFolder& folder, CFolderLock& lock, const CString& dir, const CHeldFolder* heldAs = nullptr);

 private:
  // The volume of the folder's files and of the journal asked once for the
  // whole pass, not once per file.
  CVolumeScope m_volumes;
  CHeldFolder m_folder;
  CFolderLock m_folderLock;
  bool m_sharedJournal;
  CPassLock m_lock;
  std::unique_ptr<CJournal> m_journal;
};
