// The undo's move: an entry's undo takes each of its renames back, newest
// first, never replacing anything, and only where the entry under the new
// name is still the file that the pass renamed; a redo renames forward
// again what an undo took back, oldest first, under the same rules. Both
// run over a pass medium (the disk, or the dry run's simulation), so that
// a dry run walks exactly their own steps, and both are recorded in the
// history, whatever they moved.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "CString.h"
#include "PassContract.h"
#include "history/Stack.h"
#include "history/Writer.h"

struct CUndoStep {
  enum Outcome {
    done,     // renamed back (a redo: forward; in a dry run: would be)
    already,  // the file stands where the step would put it (a pass killed
              // between its record and its rename, or an undo finished)
    gone,     // nothing stands under the name it would be renamed from
    changed,  // another file, or the file changed, stands under it
    taken,    // something else stands under the name it would take
    refused,  // the file system refused the rename, or no file can have the name
  };
  CString dir;   // the recorded folder, whole
  CString from;  // full paths in it
  CString to;
  Outcome outcome = done;
  CString error;  // for refused: the file error's text
  long osError = 0;  // and the system's code of the refusal
};

// True for the outcomes that leave the file where the step wants it.
inline bool IsDone(CUndoStep::Outcome outcome) { return outcome == CUndoStep::done || outcome == CUndoStep::already; }

struct CStackResult {
  std::vector<CUndoStep> steps;
  // Renames the history could not know of: made but not recorded.
  int unknown = 0;
  // A member's records could not be read whole: the renames behind the
  // damage are not known (the history's problems say where).
  bool damaged = false;
  // A pass, dry run or undo over this folder runs now in another copy, or
  // (lockUnplaceable) its lock has no place of the user's own: nothing was
  // moved.
  CString busy;
  bool lockUnplaceable = false;
  // UnreachableEncoding's answer, when there is one: nothing was moved.
  CString otherEncoding;
  // The observer asked the move to stop (Ctrl-C): what is in `steps` was
  // moved or looked at, the rest was not, and the record is ended.
  bool stopped = false;
};

// The medium of one folder of an entry (the disk, or the dry run's
// simulation), made anew for each.
using CMediumMaker = std::function<std::unique_ptr<CPassMedium>()>;

// Moves every member of `entry` that is not where the move puts it yet,
// each over a medium of its own from `media`, telling each rename to
// `observer`; every folder of the entry is opened by its medium (held and
// locked) before anything moves, and held to the end. With `record` each
// member's move is recorded in the history (record->run groups them; a
// record that cannot be written raises CHistoryRefusal when
// record->writeFirst); without it nothing is recorded (a dry run).
CStackResult MoveEntry(CHistory& history, const CHistoryEntry& entry, CStackMove move, const CMediumMaker& media,
                       CPassObserver& observer, const CHistoryOptions* record);
