// Undo and redo as a stack per folder, the model users know from editors.
// An entry of the history is a pass over one folder, or every pass of one
// run (a recursive run); its undo takes each of its renames back, newest
// first, never replacing anything, and only where the entry under the new
// name is still the file that the pass renamed; a redo renames forward
// again what an undo took back, oldest first, under the same rules. Both
// run over a pass medium (the disk, or the dry run's simulation), so that
// a dry run walks exactly their own steps, and both are recorded in the
// history, whatever they moved.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CString.h"
#include "History.h"
#include "PassContract.h"

enum class CStackMove { undo, redo };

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
};

// True for the outcomes that leave the file where the step wants it.
inline bool IsDone(CUndoStep::Outcome outcome) { return outcome == CUndoStep::done || outcome == CUndoStep::already; }

// One line of --history: a pass, an undo or a redo, over one folder or
// over every folder of a run.
struct CHistoryEntry {
  uint64_t id = 0;  // the run's number: the ID that --history shows
  CString kind;
  CString root;
  std::vector<CHistoryPass*> members;  // in the order of their sequence numbers
  uint64_t newest = 0;  // the highest sequence number among them
  uint64_t target = 0;  // an undo or redo: the ID of the entry it takes back or forward
};

// The entries, oldest first. An entry whose files disagree (an undo of two
// runs at once, kinds mixed) is left out and named in the problems.
std::vector<CHistoryEntry> HistoryEntries(CHistory& history);

enum class CPassState {
  forward,       // never undone, or redone whole
  partlyUndone,  // an undo was killed, or left files that a later one may bring back
  undone,        // undone as far as the history knows of it
  partlyRedone,
};
// By the newest undo or redo that names the pass.
CPassState StateOf(const CHistory& history, const CHistoryPass& pass);
// Whether every member of a pass entry is in that state.
bool EveryMemberIs(const CHistory& history, const CHistoryEntry& entry, CPassState state);

// What --undo or --redo takes: the pass entry to move, whether that
// finishes an undo (a redo) that was killed or left files behind, or why
// nothing is taken.
struct CStackChoice {
  const CHistoryEntry* entry = nullptr;
  bool finishing = false;
  // When no entry is taken by its ID: why.
  enum Refusal {
    none,
    noEntry,        // no entry has that ID
    notAPass,       // it is an undo or a redo (of `other`)
    alreadyThere,   // undone already (a redo: not undone)
  } refusal = none;
  uint64_t other = 0;
};
// The stack of the folder `dir` (of every folder when empty): --undo takes
// the newest pass that is not undone, unless the newest entry is an undo
// that was killed or left files behind, which it finishes first; --redo
// takes the pass of the newest undo, unless the newest entry is a redo to
// finish.
CStackChoice ChooseFromStack(const CHistory& history, const std::vector<CHistoryEntry>& entries, const CString& dir,
                             CStackMove move);
// The pass entry named by its ID.
CStackChoice ChooseById(const CHistory& history, const std::vector<CHistoryEntry>& entries, uint64_t id,
                        CStackMove move);
// A later pass that is not undone and renamed files of the chosen entry
// (an undo: from the names it gave them; a redo: from the names it would
// take them from): the move is refused, naming it. Its ID, 0 when none.
uint64_t LaterPassInTheWay(CHistory& history, const std::vector<CHistoryEntry>& entries,
                              const CHistoryEntry& entry, CStackMove move);

// The character set in which a member of the entry recorded names that
// name other entries here (Windows under another code page), unless they
// are all ASCII; empty when every name means here what it meant there.
CString UnreachableEncoding(CHistory& history, const CHistoryEntry& entry);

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
