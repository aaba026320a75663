#include "plan/PlanRun.h"

CPlanRun::CPlanRun(const CPlan& plan)
    : m_plan(plan),
      m_outcomes(plan.outcomes.size()),
      m_states(plan.steps.size(), StepState::notYet),
      m_causes(plan.steps.size(), -1),
      m_reasons(plan.steps.size(), 0) {
  for (size_t i = 0; i < plan.outcomes.size(); ++i) {
    if (plan.outcomes[i].verdict == PlanVerdict::rename) m_outcomes[i].verdict = RunVerdict::pending;
  }
}

bool CPlanRun::Next(CRunStep& step) {
  for (;;) {
    if (!m_takeBacks.empty()) {
      m_current = m_takeBacks.front();
      m_takeBacks.pop_front();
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
    if (planned.after >= 0 && m_states[static_cast<size_t>(planned.after)] != StepState::made) {
      PassOver(index);
      continue;
    }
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
  m_causes[static_cast<size_t>(index)] = m_causes[after];
  m_reasons[static_cast<size_t>(index)] = m_reasons[after];
  CRunOutcome& outcome = m_outcomes[static_cast<size_t>(planned.entry)];
  if (planned.kind == StepKind::fromStandIn) {
    TakeBack(planned.cycle, m_causes[after], m_reasons[after]);
    return;
  }
  outcome.verdict = RunVerdict::waited;
  outcome.cause = m_causes[after];
  outcome.reason = m_reasons[after];
}

void CPlanRun::Report(bool made, int reason) {
  CRunOutcome& outcome = m_outcomes[static_cast<size_t>(m_current.entry)];
  if (m_current.step < 0) {
    if (made) {
      if (outcome.verdict != RunVerdict::refused) outcome.verdict = RunVerdict::takenBack;
      return;
    }
    // The rest of the cycle stays where it is: each entry under its new
    // name, and the one that opened the cycle under the stand-in.
    m_stranded = true;
    m_takeBacks.push_front(m_current);
    const CString& standIn = m_plan.standIns[static_cast<size_t>(m_takeBackCycle)];
    for (const CRunStep& left : m_takeBacks) {
      CRunOutcome& leftOutcome = m_outcomes[static_cast<size_t>(left.entry)];
      if (left.from == standIn) {
        leftOutcome.verdict = RunVerdict::stranded;
      } else if (leftOutcome.verdict == RunVerdict::renamed) {
        leftOutcome.cause = -1;
        leftOutcome.reason = 0;
      }
    }
    m_takeBacks.clear();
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
  m_causes[index] = m_current.entry;
  m_reasons[index] = reason;
  outcome.verdict = RunVerdict::refused;
  outcome.cause = m_current.entry;
  outcome.reason = reason;
  if (planned.kind == StepKind::fromStandIn) TakeBack(planned.cycle, m_current.entry, reason);
}

void CPlanRun::TakeBack(int cycle, int cause, int reason) {
  m_takeBackCycle = cycle;
  // A cycle's steps follow each other and end with the one just reached.
  for (size_t i = m_next; i-- > 0 && m_plan.steps[i].cycle == cycle;) {
    if (m_states[i] != StepState::made) continue;
    const CPlanStep& planned = m_plan.steps[i];
    CRunStep back;
    back.entry = planned.entry;
    back.from = planned.to;
    back.to = planned.from;
    m_takeBacks.push_back(back);
    CRunOutcome& outcome = m_outcomes[static_cast<size_t>(planned.entry)];
    if (outcome.verdict == RunVerdict::refused) continue;
    outcome.cause = cause;
    outcome.reason = reason;
  }
}
