// The pass's medium on the disk itself, and the one probe of a new name on
// the disk that every pass uses (the shipped pass, the dry run for names no
// simulated rename touched, and CRenameJob::ProbeTarget).
#pragma once

#include <memory>

#include "CString.h"
#include "File.h"
#include "Journal.h"
#include "PassContract.h"
#include "PassLock.h"

// Whether a file could be created under `path`: an empty file is created
// there and removed again. The creation fails on any entry under the path,
// so the lookup is made only then, to tell a taken name from one that no
// file can have. A probe file that cannot be removed raises CFileException.
ProbeResult ProbeOnDisk(const CString& path);

// The disk at the file system's speed: the journal's lines are held in an
// index that is checked against the file before every lookup (CJournal).
// The pass lock is held from the start until the medium goes.
class CDiskMedium : public CPassMedium {
 public:
  Start StartJournal(const CString& journal) override;
  bool JournalContains(const CString& fullPath) override;
  void JournalAppend(const CString& fullPath) override;
  void FinishJournal() override;
  ProbeResult ProbeTarget(const CString& path) override { return ProbeOnDisk(path); }
  void Rename(const CString& oldPath, const CString& newPath) override;

 private:
  // The volume of the folder's files and of the journal asked once for the
  // whole pass, not once per file.
  CVolumeScope m_volumes;
  CPassLock m_lock;
  std::unique_ptr<CJournal> m_journal;
};
