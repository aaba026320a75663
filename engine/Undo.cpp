#include "Undo.h"

#include <set>

#include "FileException.h"
#include "RenameJob.h"
#include "System.h"

namespace {

// The same file, unchanged since the pass recorded it: its identity, size
// and last write. A rename changes none of them.
bool IsRecordedFile(const CString& path, const CFileState& recorded) {
  CFileState now;
  return CFile::GetState(path, now) && now == recorded;
}

}  // namespace

bool IsUndone(const std::vector<CHistoryPass>& passes, const CHistoryPass& pass) {
  // Undone by an undo that undid every rename and was not undone in turn.
  for (const CHistoryPass& other : passes) {
    if (other.kind == "undo" && other.undoes == pass.file && other.ended && other.failed == 0 &&
        !IsUndone(passes, other)) {
      return true;
    }
  }
  return false;
}

const CHistoryPass* PassToUndo(const std::vector<CHistoryPass>& passes, const CString& dir) {
  const CString key = dir.IsEmpty() ? CString() : DirectoryKey(dir);
  for (auto pass = passes.rbegin(); pass != passes.rend(); ++pass) {
    if (pass->renames.empty() || IsUndone(passes, *pass)) continue;
    if (!dir.IsEmpty() && DirectoryKey(pass->dir) != key) continue;
    return &*pass;
  }
  return nullptr;
}

std::vector<CUndoStep> UndoPass(const CHistoryPass& pass, bool dryRun, CPassObserver& observer) {
  // The undo's own record: a pass over the same directory, from the new
  // names back to the old ones.
  CRenameJob undo;
  undo.SetUp(pass.dir, pass.replace, pass.search, pass.search.IsEmpty(), pass.mode);
  CHistoryWriter history("undo", undo, pass.file);
  CObserverPair both(history, observer);
  // No copy is made: the cast only spells out the conversion to the base,
  // without which cppcheck takes the result for a temporary.
  CPassObserver& tell = dryRun ? observer : static_cast<CPassObserver&>(both);

  // In a dry run nothing moves: the names that earlier steps would free and
  // take are kept here, compared as the file system compares names.
  std::set<std::string> freed, takenBySteps;
  auto existsNow = [&](const CString& path) {
    const std::string key = CFile::NameKey(path);
    if (takenBySteps.count(key)) return true;
    if (freed.count(key)) return false;
    return CFile::GetStatus(path);
  };

  std::vector<CUndoStep> steps;
  int failed = 0;
  for (auto record = pass.renames.rbegin(); record != pass.renames.rend(); ++record) {
    CUndoStep step;
    step.from = record->newPath;
    step.to = record->oldPath;
    const bool movedInDryRun = dryRun && freed.count(CFile::NameKey(step.from));
    if (!movedInDryRun && IsRecordedFile(step.from, record->state)) {
      if (existsNow(step.to)) {
        step.outcome = CUndoStep::taken;
      } else if (dryRun) {
        freed.insert(CFile::NameKey(step.from));
        takenBySteps.erase(CFile::NameKey(step.from));
        takenBySteps.insert(CFile::NameKey(step.to));
      } else {
        tell.OnRenaming(step.from, step.to);
        try {
          CFile::Rename(step.from, step.to);
          tell.OnRenamed(step.from, step.to);
        } catch (const CFileException& e) {
          // One refused rename ends nothing: the rest is still undone.
          step.outcome = CUndoStep::refused;
          step.error = e.GetErrorMessage();
        }
      }
    } else if (IsRecordedFile(step.to, record->state)) {
      step.outcome = CUndoStep::alreadyBack;
    } else if (!movedInDryRun && CFile::GetStatus(step.from)) {
      step.outcome = CUndoStep::changed;
    } else {
      step.outcome = CUndoStep::gone;
    }
    if (!IsUndone(step.outcome)) {
      ++failed;
      tell.OnFailed(step.from, step.to, step.outcome == CUndoStep::taken ? ProbeResult::taken : ProbeResult::notCreatable);
    }
    steps.push_back(step);
  }
  if (!dryRun) history.Finish();
  return steps;
}
