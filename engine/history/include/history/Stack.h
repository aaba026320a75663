// Undo and redo as a stack per folder, the model users know from editors.
// An entry of the history is a pass over one folder, or every pass of one
// run (a recursive run); which one --undo or --redo takes, and in what
// state each pass stands, is told here from the entries' heads and ends
// (Store.h); Undo.h moves it.
#pragma once

#include <cstdint>
#include <vector>

#include "CString.h"
#include "history/Format.h"
#include "history/Store.h"

enum class CStackMove { undo, redo };

// One line of --history: a pass, an undo or a redo, over one folder or
// over every folder of a run.
struct CHistoryEntry {
  uint64_t id = 0;  // the run's number: the ID that --history shows
  CHistoryKind kind = CHistoryKind::pass;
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
// Whether every member of a pass entry is in that state (of a run's
// members, those that ended having renamed nothing are in every state).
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

