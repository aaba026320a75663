// The directory pass: one walk over the live listing of the job's directory,
// which the medium holds.

#include "DiskMedium.h"
#include "File.h"
#include "FileFind.h"
#include "Journal.h"
#include "Mbcs.h"
#include "Platform.h"
#include "RenameJob.h"
#include "System.h"
#include "TargetFiles.h"

PassOutcome CRenameJob::RunOver(CPassMedium& medium, CPassObserver& observer, const CPassFilter* filter) {
  CString journal = m_strJournal;
  CPassMedium::Start start = medium.OpenFolder(m_strDir);
  if (start == CPassMedium::Start::started) {
    const bool placed = !journal.IsEmpty() || PlaceJournal(journal);
    start = placed ? medium.StartJournal(journal) : CPassMedium::Start::unplaceable;
  }
  if (start == CPassMedium::Start::unplaceable) return PassOutcome::journalUnplaceable;
  if (start == CPassMedium::Start::busy) return PassOutcome::busy;
  const CString journalName = CString(journal.GetString() + LastPartStart(journal.GetString(), journal.GetLength()));

  CFileFind find;
  FindEntry first;
  if (!find.FindIn(medium.List(first), first)) return PassOutcome::done;

  bool more = true;
  bool stopped = false;
  while (more) {
    if (observer.Stopping()) {
      stopped = true;
      break;
    }
    more = find.FindNext();
    if (!TakesPart(find, filter)) continue;
    const CString name = find.GetFileName();
    const CString oldPath = m_strDir + kPathSeparator + name;
    if (medium.JournalContains(oldPath)) continue;
    // When the listed directory holds the journal, it is listed too; it is
    // the pass's own and never renamed.
    if (name == journalName && medium.IsSameFile(oldPath, journal)) continue;

    observer.OnExamined();
    PumpOneMessage();

    CString newName;
    if (!SubstituteName(name, newName)) continue;
    const CString newPath = m_strDir + kPathSeparator + newName;
    // The listing's name for such a file is only a likeness of its own: no
    // rename reaches it (a "not found" would end the pass), and nothing is
    // tried under a name the file does not have.
    if (find.IsNameOutsideCodePage()) {
      ++m_nFailed;
      observer.OnFailed(oldPath, newPath, ProbeResult::nameOutsideCodePage);
      continue;
    }
    // Only a matcher computes a name; the window's replacement is the
    // user's literal text, taken as designed. Judged on characters: a
    // second byte of code page 932 can be the separator's byte.
    if (m_pMatcher != nullptr && LastPartStart(newName.GetString(), newName.GetLength()) > 0) {
      ++m_nFailed;
      observer.OnFailed(oldPath, newPath, ProbeResult::nameHoldsSeparator);
      continue;
    }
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
  return stopped ? PassOutcome::stopped : PassOutcome::done;
}

int CRenameJob::ProbeTarget(CString path) {
  switch (ProbeOnDisk(path)) {
    case ProbeResult::taken:
      return -1;
    case ProbeResult::notCreatable:
    case ProbeResult::nameOutsideCodePage:
    case ProbeResult::nameHoldsSeparator:
      return -2;
    case ProbeResult::free:
      break;
  }
  return 0;
}

void CRenameJob::PumpOneMessage() { PumpOneWindowMessage(); }
