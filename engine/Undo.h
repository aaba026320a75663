// Undoing a recorded pass: each of its renames back from the new name to
// the old one, newest first, never replacing anything, and only where the
// entry under the new name is still the file that the pass renamed. The
// undo is a pass of its own in the history, so it can be undone in turn.
#pragma once

#include <vector>

#include "CString.h"
#include "History.h"

struct CUndoStep {
  enum Outcome {
    undone,       // renamed back (or, in a dry run, would be)
    alreadyBack,  // the file stands under its old name already (the pass was
                  // killed between the record and the rename)
    gone,         // nothing stands under the new name
    changed,      // another file, or the file changed, stands under it
    taken,        // something stands under the old name now
    refused,      // the file system refused the rename
  };
  CString from;  // the name the pass gave (now)
  CString to;    // the name it had
  Outcome outcome = undone;
  CString error;  // for refused: the file error's text
};

// True for the outcomes that leave the file where the undo wants it.
inline bool IsUndone(CUndoStep::Outcome outcome) {
  return outcome == CUndoStep::undone || outcome == CUndoStep::alreadyBack;
}

// The pass that `--undo` takes: the newest recorded pass, over `dir` when
// it is not empty, that no complete undo has undone yet; null when none.
const CHistoryPass* PassToUndo(const std::vector<CHistoryPass>& passes, const CString& dir);
// Whether an undo in `passes` that undid all of `pass` stands (it was not
// undone in turn).
bool IsUndone(const std::vector<CHistoryPass>& passes, const CHistoryPass& pass);

// Undoes `pass` (or, with `dryRun`, says what it would do, touching
// nothing) and tells each rename back to `observer`. A real undo is
// recorded in the history.
std::vector<CUndoStep> UndoPass(const CHistoryPass& pass, bool dryRun, CPassObserver& observer);
