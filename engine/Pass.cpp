// The directory pass: one walk over the live listing of the job's directory.

#include "DiskMedium.h"
#include "File.h"
#include "FileFind.h"
#include "Journal.h"
#include "Platform.h"
#include "RenameJob.h"
#include "System.h"
#include "TargetFile.h"

namespace {

// Step 1 of the pass: where the journal goes. The journal's directory must
// not be the process's current directory, compared as the system reports
// both texts.
bool PlaceJournal(CString& journal) {
  char buffer[kSystemPathBuffer];
  const unsigned tempLength = QueryTempPath(buffer, kSystemPathBuffer);
  if (tempLength == 0 || tempLength >= kSystemPathBuffer) return false;
  const CString temp(buffer, static_cast<int>(tempLength));
  const unsigned currentLength = QueryCurrentDirectory(buffer, kSystemPathBuffer);
  if (currentLength > 0 && currentLength < kSystemPathBuffer && CString(buffer, static_cast<int>(currentLength)) == temp) {
    return false;
  }
  journal = JournalPathIn(temp);
  return true;
}

}  // namespace

PassOutcome CRenameJob::RunOver(CPassMedium& medium, CPassObserver& observer, const CPassFilter* filter) {
  CString journal;
  const CPassMedium::Start start = PlaceJournal(journal) ? medium.StartJournal(journal) : CPassMedium::Start::unplaceable;
  if (start == CPassMedium::Start::unplaceable) return PassOutcome::journalUnplaceable;
  if (start == CPassMedium::Start::busy) return PassOutcome::busy;

  CFileFind find;
  if (!find.FindFile(m_strDir + kPathSeparator + "*.*")) return PassOutcome::done;

  bool more = true;
  while (more) {
    more = find.FindNext();
    if (!TakesPart(find, filter)) continue;
    const CString name = find.GetFileName();
    const CString oldPath = m_strDir + kPathSeparator + name;
    if (medium.JournalContains(oldPath)) continue;
    // When the listed directory is the temporary directory, the journal is
    // listed too; it is the pass's own and never renamed.
    if (name == kJournalName && CFile::IsSameFile(oldPath, journal)) continue;

    observer.OnExamined();
    PumpOneMessage();

    CString newName;
    if (!SubstituteName(name, newName)) continue;
    const CString newPath = m_strDir + kPathSeparator + newName;
    // Told before it is tried, so that the history has it before the disk
    // does; a name found taken or uncreatable is told as failed then.
    observer.OnRenaming(oldPath, newPath);
    const ProbeResult probe = medium.RenameIfFree(oldPath, newPath);
    if (probe != ProbeResult::free) {
      ++m_nFailed;
      observer.OnFailed(oldPath, newPath, probe);
      continue;
    }
    ++m_nRenamed;
    observer.OnRenamed(oldPath, newPath);
    medium.JournalAppend(newPath);
  }
  find.Close();
  medium.FinishJournal();
  return PassOutcome::done;
}

int CRenameJob::ProbeTarget(CString path) {
  switch (ProbeOnDisk(path)) {
    case ProbeResult::taken:
      return -1;
    case ProbeResult::notCreatable:
      return -2;
    case ProbeResult::free:
      break;
  }
  return 0;
}

void CRenameJob::PumpOneMessage() { PumpOneWindowMessage(); }
