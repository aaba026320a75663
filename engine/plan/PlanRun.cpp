/*
 * Steps through a plan's renames without making them: Next hands out one step, the caller tries
 * it, and Report records how it went. Both work on the current step, so a step handed out must be
 * reported before Next is called again. A refusal passes its cause and reason on to the steps that
 * wait for it, and a cycle that cannot close is undone through a queue of take-backs, which Next
 * serves before any planned step.
 */
#include "plan/PlanRun.h"

CPlanRun::CPlanRun(const CPlan& plan)
    : m_plan(plan),
      m_outcomes(plan.outcomes.size()),
      m_refusedEntries(plan.outcomes.size(), false),
      m_states(plan.steps.size(), StepState::notYet),
      m_causes(plan.steps.size(), -1),
      m_reasons(plan.steps.size(), 0),
      m_takers(plan.steps.size(), -1),
      m_returns(plan.steps.size(), -1) {
  for (size_t i = 0; i < plan.outcomes.size(); ++i) {
    if (plan.outcomes[i].verdict == PlanVerdict::rename) m_outcomes[i].verdict = RunVerdict::pending;
  }
  // A step waits for the step whose old name it takes.
  std::vector<int> opener(plan.standIns.size(), -1);
  for (size_t i = 0; i < plan.steps.size(); ++i) {
    const CPlanStep& step = plan.steps[i];
    if (step.after >= 0) m_takers[static_cast<size_t>(step.after)] = static_cast<int>(i);
    if (step.kind == StepKind::toStandIn) opener[static_cast<size_t>(step.cycle)] = static_cast<int>(i);
    if (step.kind == StepKind::fromStandIn) m_returns[static_cast<size_t>(opener[static_cast<size_t>(step.cycle)])] = static_cast<int>(i);
  }
}

bool CPlanRun::Next(CRunStep& step) {
  for (;;) {
    if (!m_takeBacks.empty()) {
      m_current = m_takeBacks.front();
      m_takeBacks.pop_front();
      // Its old name must be free again, and the entry under the name
      // this step gave it (not yet back from the stand-in).
      const auto undoes = static_cast<size_t>(m_current.undoes);
      if (IsMade(m_returns[undoes])) {
        m_stranded = true;
        continue;
      }
      // A later step's entry still sits on the old name because its own take-back was not made;
      // moving back would collide with it.
      if (IsMade(m_takers[undoes])) {
        LeaveWhereItIs(m_current);
        continue;
      }
      step = m_current;
      return true;
    }
    if (m_next >= m_plan.steps.size()) return false;
    const int index = static_cast<int>(m_next++);
    const CPlanStep& planned = m_plan.steps[static_cast<size_t>(index)];
    if (m_stopping && (planned.cycle < 0 || planned.kind == StepKind::toStandIn)) {
      m_next = m_plan.steps.size();
      return false;
    }
    // The name this step takes was never freed.
    if (planned.after >= 0 && m_states[static_cast<size_t>(planned.after)] != StepState::made) {
      PassOver(index);
      continue;
    }
    m_current = CRunStep();
    m_current.step = index;
    m_current.entry = planned.entry;
    m_current.from = planned.from;
    m_current.to = planned.to;
    step = m_current;
    return true;
  }
}

void CPlanRun::PassOver(int index) {
  const CPlanStep& planned = m_plan.steps[static_cast<size_t>(index)];
  const auto after = static_cast<size_t>(planned.after);
  m_states[static_cast<size_t>(index)] = StepState::passedOver;
  // Copied from step to step, so a whole chain names the entry first refused: if entry 4 is
  // refused at step 0, steps 1 and 2 both get cause 4.
  m_causes[static_cast<size_t>(index)] = m_causes[after];
  m_reasons[static_cast<size_t>(index)] = m_reasons[after];
  // The opening entry's outcome is not set to waited here: it was either refused at the opening or
  // is to be taken back.
  if (planned.kind == StepKind::fromStandIn) {
    TakeBackCycle(planned.cycle, m_causes[after], m_reasons[after]);
    return;
  }
  CRunOutcome& outcome = m_outcomes[static_cast<size_t>(planned.entry)];
  outcome.verdict = RunVerdict::waited;
  outcome.cause = m_causes[after];
  outcome.reason = m_reasons[after];
}

void CPlanRun::Report(bool made, int reason) {
  CRunOutcome& outcome = m_outcomes[static_cast<size_t>(m_current.entry)];
  // A negative step marks a take-back, which names the step it reverses in `undoes`.
  if (m_current.step < 0) {
    if (!made) {
      // The step's state stays made, which is how Next sees that the names involved are still in
      // use.
      LeaveWhereItIs(m_current);
      return;
    }
    m_states[static_cast<size_t>(m_current.undoes)] = StepState::takenBack;
    // An entry whose own rename was refused says so, also once a later
    // take-back brings it home from the stand-in it was stranded under:
    // the entries that waited for it name it as their cause.
    outcome.verdict = m_refusedEntries[static_cast<size_t>(m_current.entry)] ? RunVerdict::refused : RunVerdict::takenBack;
    return;
  }
  const auto index = static_cast<size_t>(m_current.step);
  const CPlanStep& planned = m_plan.steps[index];
  if (made) {
    m_states[index] = StepState::made;
    if (planned.kind != StepKind::toStandIn) outcome.verdict = RunVerdict::renamed;
    return;
  }
  m_states[index] = StepState::refused;
  m_refusedEntries[static_cast<size_t>(m_current.entry)] = true;
  m_causes[index] = m_current.entry;
  m_reasons[index] = reason;
  outcome.verdict = RunVerdict::refused;
  outcome.cause = m_current.entry;
  outcome.reason = reason;
  if (planned.kind == StepKind::fromStandIn) TakeBackCycle(planned.cycle, m_current.entry, reason);
}

void CPlanRun::TakeBackEverything() {
  m_next = m_plan.steps.size();
  // Nothing is lost by clearing: a step whose take-back was still queued is in state made and is
  // queued again below.
  m_takeBacks.clear();
  // Last step first, since a later step may hold the name an earlier one gave up: after b to c and
  // a to b, b must go back to a before c can return to b.
  for (size_t i = m_plan.steps.size(); i-- > 0;) {
    if (m_states[i] != StepState::made) continue;
    QueueTakeBack(i);
    const auto entry = static_cast<size_t>(m_plan.steps[i].entry);
    if (!m_refusedEntries[entry]) m_outcomes[entry].cause = -1;
  }
}

void CPlanRun::TakeBackCycle(int cycle, int cause, int reason) {
  // A cycle's steps follow each other and end with the one just reached.
  for (size_t i = m_next; i-- > 0 && m_plan.steps[i].cycle == cycle;) {
    // The walk starts at m_next - 1, the step just handed out or passed over, as Next has already
    // moved on; that step itself was not made and is skipped here.
    if (m_states[i] != StepState::made) continue;
    QueueTakeBack(i);
    CRunOutcome& outcome = m_outcomes[static_cast<size_t>(m_plan.steps[i].entry)];
    // An entry refused in its own right keeps its own cause and reason.
    if (outcome.verdict == RunVerdict::refused) continue;
    outcome.cause = cause;
    outcome.reason = reason;
  }
}

void CPlanRun::QueueTakeBack(size_t index) {
  const CPlanStep& planned = m_plan.steps[index];
  CRunStep back;
  back.undoes = static_cast<int>(index);
  back.entry = planned.entry;
  back.from = planned.to;
  back.to = planned.from;
  // Appended, so take-backs run in the order the callers queue them, which is from the last step
  // to the first.
  m_takeBacks.push_back(back);
}

// Accepts -1, the mark for no such step, and answers false.
bool CPlanRun::IsMade(int step) const { return step >= 0 && m_states[static_cast<size_t>(step)] == StepState::made; }

bool CPlanRun::IsStandIn(const CString& name) const {
  for (const CString& standIn : m_plan.standIns) {
    if (standIn == name) return true;
  }
  return false;
}

// A take-back not made: the entry stays under the name the run gave it.
void CPlanRun::LeaveWhereItIs(const CRunStep& takeBack) {
  m_stranded = true;
  CRunOutcome& outcome = m_outcomes[static_cast<size_t>(takeBack.entry)];
  if (IsStandIn(takeBack.from)) {
    outcome.verdict = RunVerdict::stranded;
  } else if (outcome.verdict == RunVerdict::renamed) {
    // The entry keeps its new name after all, so the cause noted for the expected take-back no
    // longer applies.
    outcome.cause = -1;
    outcome.reason = 0;
  }
}
