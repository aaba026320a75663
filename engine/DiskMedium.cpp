#include "DiskMedium.h"

#include "File.h"
#include "TextFile.h"

ProbeResult ProbeOnDisk(const CHeldFolder& folder, const CString& path) {
  // A reserved device name opens the device instead of creating a file:
  // the lookup decides there too, as it would have before the creation
  // (Wine finds the device).
  switch (folder.ProbeNew(path)) {
    case CFile::Probe::created:
      return ProbeResult::free;
    case CFile::Probe::notCreated:
      return folder.GetStatus(path) ? ProbeResult::taken : ProbeResult::notCreatable;
    case CFile::Probe::notAFile:
      break;
  }
  if (folder.GetStatus(path)) return ProbeResult::taken;
  folder.Remove(path);
  return ProbeResult::free;
}

ProbeResult ProbeOnDisk(const CString& path) {
  const CHeldFolder byPath;
  return ProbeOnDisk(byPath, path);
}

CPassMedium::Start CDiskMedium::Open(CHeldFolder& folder, CFolderLock& lock, const CString& dir,
                                     const CHeldFolder* heldAs) {
  switch (heldAs ? folder.OpenSame(*heldAs) : folder.Open(dir)) {
    case CHeldFolder::Hold::held:
      break;
    case CHeldFolder::Hold::missing:
      // A folder that is not there has nothing to keep apart: the listing
      // finds nothing.
      return Start::started;
    case CHeldFolder::Hold::refused:
      return Start::unplaceable;
  }
  switch (lock.TryAcquire(folder)) {
    case CFolderLock::Take::taken:
      return Start::started;
    case CFolderLock::Take::busy:
      return Start::busy;
    case CFolderLock::Take::unplaceable:
      break;
  }
  return Start::unplaceable;
}

CPassMedium::Start CDiskMedium::OpenFolder(const CString& dir) { return Open(m_folder, m_folderLock, dir, m_heldAs); }

CPassMedium::Start CDiskMedium::StartJournal(const CString& journal) {
  if (m_sharedJournal && !m_lock.TryAcquire(journal)) return Start::busy;
  {
    CTextFile probe;
    if (!probe.OpenForReading(journal)) return Start::unplaceable;
  }
  // A journal left by an interrupted pass protects nothing in this one.
  CFile::Remove(journal);
  m_journal = std::make_unique<CJournal>(journal);
  return Start::started;
}

bool CDiskMedium::JournalContains(const CString& fullPath) { return m_journal->Contains(fullPath); }

void CDiskMedium::JournalAppend(const CString& fullPath) { m_journal->Append(fullPath); }

void CDiskMedium::FinishJournal() {
  // Something else may have removed the journal, or no lookup created it
  // again; a finished pass is not a failure for that.
  const CString journal = m_journal->Path();
  m_journal->Close();
  if (CFile::GetStatus(journal)) CFile::Remove(journal);
}

void CDiskMedium::Rename(const CString& oldPath, const CString& newPath) { m_folder.Rename(oldPath, newPath); }

ProbeResult CDiskMedium::RenameIfFree(const CString& oldPath, const CString& newPath) {
  if (CFile::ProbeMustComeFirst(oldPath, newPath)) return CPassMedium::RenameIfFree(oldPath, newPath);
  long error = 0;
  if (m_folder.TryRename(oldPath, newPath, error)) return ProbeResult::free;
  // Refused: the probe tells a taken name or one no file can have (the file
  // counts as failed, as when the probe came first) from a refusal of the
  // rename itself, which raises as it always did.
  const ProbeResult probe = ProbeTarget(newPath);
  if (probe != ProbeResult::free) return probe;
  CFile::RaiseFileError(error);
}
