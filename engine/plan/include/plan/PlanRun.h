// The bookkeeping of a plan's execution: which rename to make next, and
// what a refused one means for the rest. The executor makes each rename
// (never over an existing entry) and reports whether the system made it;
// nothing here reaches a disk.
#pragma once

#include <deque>
#include <vector>

#include "CString.h"
#include "plan/Plan.h"

enum class RunVerdict {
  notPlanned,  // the plan renames it not (its plan outcome says why)
  pending,     // not yet reached (after a Stop, never reached)
  renamed,     // has its new name (after a refused take-back: still has it)
  refused,     // the system refused its rename (reason)
  waited,      // its new name never came free: the rename of `cause` was refused (reason)
  takenBack,   // renamed and taken back: it has its old name again. Its cycle was cut short by the
               // refusal of `cause`'s rename (reason), or, cause -1, the whole run was taken back
  stranded,    // a take-back was refused: it is left under its cycle's stand-in name
};

struct CRunOutcome {
  RunVerdict verdict = RunVerdict::notPlanned;
  int reason = 0;  // the executor's own code of the refusal
  int cause = -1;  // the entry whose rename was refused
};

// One rename to make.
struct CRunStep {
  int step = -1;     // the plan's step, or -1 for a take-back
  int undoes = -1;   // a take-back: the plan's step it undoes
  int entry = -1;
  CString from;
  CString to;
};

class CPlanRun {
 public:
  explicit CPlanRun(const CPlan& plan);

  // The next rename, or false when the run is over. Steps whose name never
  // came free are passed over (their entries wait in vain); a cycle cut
  // short is taken back at once, its renames undone last first, so that
  // its stand-in is gone before the next step. A take-back whose old name
  // is still held (the take-back of the rename that took it was refused)
  // is not asked for: that entry stays where it is.
  bool Next(CRunStep& step);
  // What became of the rename Next gave: made, or refused for `reason`.
  void Report(bool made, int reason = 0);

  // Ctrl-C: no further rename is begun; only a cycle already opened is
  // finished, so that no stand-in is left.
  void Stop() { m_stopping = true; }
  // --atomic after a refusal, or Ctrl-C: no further step is begun, and
  // Next gives the take-backs of every rename made, last first, until the
  // folder is as it was (or a take-back is refused: Stranded()).
  void TakeBackEverything();

  const std::vector<CRunOutcome>& Outcomes() const { return m_outcomes; }
  // A take-back was refused or could not be asked for: an entry is left
  // under its new name (renamed) or under a stand-in (stranded).
  bool Stranded() const { return m_stranded; }

 private:
  enum class StepState { notYet, made, refused, passedOver, takenBack };

  void PassOver(int index);
  void TakeBackCycle(int cycle, int cause, int reason);
  void QueueTakeBack(size_t index);
  bool IsMade(int step) const;
  bool IsStandIn(const CString& name) const;
  void LeaveWhereItIs(const CRunStep& takeBack);

  const CPlan& m_plan;
  std::vector<CRunOutcome> m_outcomes;
  // Per entry, whether the system refused one of its own renames: its
  // outcome stays refused (with that reason) wherever take-backs leave it.
  std::vector<bool> m_refusedEntries;
  std::vector<StepState> m_states;
  // Per step, the entry whose refusal kept it from being made, and why.
  std::vector<int> m_causes;
  std::vector<int> m_reasons;
  // Per step, the later step that takes the name it gives up (-1): its
  // take-back must come first.
  std::vector<int> m_takers;
  // Per cycle's first step, the cycle's last one, which brings the same
  // entry back from the stand-in (-1 for any other step).
  std::vector<int> m_returns;
  std::deque<CRunStep> m_takeBacks;
  size_t m_next = 0;
  CRunStep m_current;
  bool m_stranded = false;
  bool m_stopping = false;
};
