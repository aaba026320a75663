// The directory pass: one walk over the live listing of the job's directory.

#include "File.h"
#include "FileFind.h"
#include "Journal.h"
#include "Platform.h"
#include "RenameJob.h"
#include "System.h"
#include "TargetFile.h"
#include "TextFile.h"

namespace {

const char kJournalErrorCaption[] = "ファイル作成エラー";
const char kJournalErrorText[] =
    "環境変数で指定されているテンポラリファイル用のディレクトリにファイルを作成できません。\n"
    "このツールはTMPファイルを上記のディレクトリに作成するため、作成できるようにパーミッションを変更するなど行ってください。";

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

void CRenameJob::Run() {
  CString journal;
  if (!PlaceJournal(journal)) {
    ShowOwnerlessErrorBox(kJournalErrorText, kJournalErrorCaption);
    return;
  }
  {
    CTextFile probe;
    if (!probe.OpenForReading(journal)) {
      ShowOwnerlessErrorBox(kJournalErrorText, kJournalErrorCaption);
      return;
    }
  }
  // A journal left by an interrupted pass protects nothing in this one.
  CFile::Remove(journal);

  CFileFind find;
  if (!find.FindFile(m_strDir + kPathSeparator + "*.*")) return;

  bool more = true;
  while (more) {
    more = find.FindNext();
    if (!IsTargetFile(find)) continue;
    const CString name = find.GetFileName();
    const CString oldPath = m_strDir + kPathSeparator + name;
    if (JournalContains(journal, oldPath)) continue;
    // When the listed directory is the temporary directory, the journal is
    // listed too; it is the pass's own and never renamed.
    if (name == kJournalName && CFile::IsSameFile(oldPath, journal)) continue;

    SendToMainWindowControl(kProgressControlId, UM_PROGRESS_STEP);
    PumpOneMessage();

    CString newName;
    if (!SubstituteName(name, newName)) continue;
    const CString newPath = m_strDir + kPathSeparator + newName;
    if (ProbeTarget(newPath) != 0) {
      ++m_nFailed;
      continue;
    }
    CFile::Rename(oldPath, newPath);
    ++m_nRenamed;
    JournalAppend(journal, newPath);
  }
  find.Close();
  // Something else may have removed the journal, or no lookup created it
  // again; a finished pass is not a failure for that.
  if (CFile::GetStatus(journal)) CFile::Remove(journal);
}

int CRenameJob::ProbeTarget(CString path) {
  if (CFile::GetStatus(path)) return -1;
  {
    CFile probe;
    if (!probe.CreateNew(path)) return -2;
  }
  CFile::Remove(path);
  return 0;
}

void CRenameJob::PumpOneMessage() { PumpOneWindowMessage(); }
