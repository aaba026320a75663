/*
 * Renames the matching files of a job's folder in one pass, telling an observer about each step
 * and returning how the pass ended. The journal ties the steps together: it is placed and emptied
 * before the listing starts, gains each new path after its rename, and is searched for every
 * target file. A file that the listing meets again under its new name is therefore skipped instead
 * of being renamed twice.
 */
#include "ReferencePass.h"

#include "DiskMedium.h"
#include "File.h"
#include "FileFind.h"
#include "Journal.h"
#include "LiteralJournal.h"
#include "MetAgainMedium.h"
#include "Platform.h"
#include "System.h"
#include "TargetFiles.h"
#include "TextFile.h"

PassOutcome RunReferencePass(CRenameJob& job, CPassObserver& observer) {
  // 1. The temporary directory, which must not be the current directory.
  char buffer[kSystemPathBuffer];
  const unsigned tempLength = QueryTempPath(buffer, kSystemPathBuffer);
  // A length that reaches the buffer's size means the path did not fit, so the buffer is not read.
  if (tempLength == 0 || tempLength >= kSystemPathBuffer) return PassOutcome::journalUnplaceable;
  const CString temp(buffer, static_cast<int>(tempLength));
  const unsigned currentLength = QueryCurrentDirectory(buffer, kSystemPathBuffer);
  if (currentLength > 0 && currentLength < kSystemPathBuffer && CString(buffer, static_cast<int>(currentLength)) == temp) {
    return PassOutcome::journalUnplaceable;
  }
  const CString journal = JournalPathIn(temp);
  // 2. The journal opened for reading, created when missing.
  {
    CTextFile file;
    if (!file.OpenForReading(journal)) return PassOutcome::journalUnplaceable;
  }
  // 3. Closed and removed.
  CFile::Remove(journal);
  // 4. The listing (the folder's, and the names a test has it meet again).
  COwnMetAgainMedium<CDiskMedium> listing;
  listing.OpenFolder(job.m_strDir);
  CFileFind find;
  FindEntry first;
  if (!find.FindIn(listing.List(first), first)) return PassOutcome::done;
  // 5. Every entry.
  bool more = true;
  while (more) {
    // The result says whether another entry follows; the entry just fetched is still handled when
    // it is false.
    more = find.FindNext();
    if (!IsTargetFile(find)) continue;
    const CString name = find.GetFileName();
    const CString oldPath = job.m_strDir + kPathSeparator + name;
    if (JournalContains(journal, oldPath)) continue;
    if (name == kJournalName && CFile::IsSameFile(oldPath, journal)) continue;
    observer.OnExamined();
    job.PumpOneMessage();
    CString newName;
    if (!job.SubstituteName(name, newName)) continue;
    const CString newPath = job.m_strDir + kPathSeparator + newName;
    const int probe = job.ProbeTarget(newPath);
    if (probe != 0) {
      ++job.m_nFailed;
      observer.OnFailed(oldPath, newPath, probe == -1 ? ProbeResult::taken : ProbeResult::notCreatable);
      continue;
    }
    observer.OnRenaming(oldPath, newPath);
    CFile::Rename(oldPath, newPath);
    // Counting, reporting and journaling come after the rename, so a rename that throws leaves
    // none of them behind.
    ++job.m_nRenamed;
    observer.OnRenamed(oldPath, newPath);
    JournalAppend(journal, newPath);
  }
  // 6. The listing closed and the journal removed.
  find.Close();
  if (CFile::GetStatus(journal)) CFile::Remove(journal);
  return PassOutcome::done;
}
