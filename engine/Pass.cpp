// The directory pass: one walk over the live listing of the job's directory.

#include "File.h"
#include "FileFind.h"
#include "History.h"
#include "Journal.h"
#include "PassMedium.h"
#include "PassObserver.h"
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

const char kBusyCaption[] = "多重実行エラー";
const char kBusyText[] =
    "別のNomvaneが同じ作業ファイルで置換を実行中です。\n"
    "その置換が終わってから、もう一度実行してください。";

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

void CPassObserver::OnJournalRefused(const char* text, const char* caption) { ShowOwnerlessErrorBox(text, caption); }
void CPassObserver::OnPassBusy(const char* text, const char* caption) { ShowMainWindowWarningBox(text, caption); }

void CWindowStepRelay::OnExamined() { SendToMainWindowControl(kProgressControlId, UM_PROGRESS_STEP); }

void CRenameJob::Run() {
  CDiskMedium disk;
  CWindowStepRelay relay;
  RunRecorded(disk, relay);
}

void CRenameJob::RunRecorded(CPassMedium& medium, CPassObserver& observer) {
  CHistoryWriter history("pass", *this);
  CObserverPair both(history, observer);
  RunOver(medium, both);
  history.Finish();
}

void CRenameJob::RunOver(CPassMedium& medium, CPassObserver& observer) {
  CString journal;
  const CPassMedium::Start start = PlaceJournal(journal) ? medium.StartJournal(journal) : CPassMedium::Start::unplaceable;
  if (start == CPassMedium::Start::unplaceable) {
    observer.OnJournalRefused(kJournalErrorText, kJournalErrorCaption);
    return;
  }
  if (start == CPassMedium::Start::busy) {
    observer.OnPassBusy(kBusyText, kBusyCaption);
    return;
  }

  CFileFind find;
  if (!find.FindFile(m_strDir + kPathSeparator + "*.*")) return;

  bool more = true;
  while (more) {
    more = find.FindNext();
    if (!IsTargetFile(find)) continue;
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
    const int probe = medium.ProbeTarget(newPath);
    if (probe != 0) {
      ++m_nFailed;
      observer.OnFailed(oldPath, newPath, probe);
      continue;
    }
    observer.OnRenaming(oldPath, newPath);
    medium.Rename(oldPath, newPath);
    ++m_nRenamed;
    observer.OnRenamed(oldPath, newPath);
    medium.JournalAppend(newPath);
  }
  find.Close();
  medium.FinishJournal();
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

CPassMedium::Start CDiskMedium::StartJournal(const CString& journal) {
  if (!m_lock.TryAcquire(journal)) return Start::busy;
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
  if (CFile::GetStatus(journal)) CFile::Remove(journal);
}

int CDiskMedium::ProbeTarget(const CString& path) {
  // The creation fails on any entry under the path, so the lookup that would
  // come first only tells a taken name (-1) from an uncreatable one (-2),
  // and is made only then: both count the file as failed. A reserved device
  // name opens the device instead of creating a file: the lookup decides
  // there too, as it would have before the creation (Wine finds the device).
  {
    CFile probe;
    if (!probe.CreateNew(path)) return CFile::GetStatus(path) ? -1 : -2;
    if (!probe.IsDiskFile() && CFile::GetStatus(path)) return -1;
  }
  CFile::Remove(path);
  return 0;
}

void CDiskMedium::Rename(const CString& oldPath, const CString& newPath) { CFile::Rename(oldPath, newPath); }
