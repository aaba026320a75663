#include "plan/Plan.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

int CharSize(CharRule rule, const CString& name, int pos) {
  return std::min(CharSizeAtBy(rule, name.GetString(), name.GetLength(), pos), name.GetLength() - pos);
}

// The plan in the making: what is known of each entry, and the keys no
// made-up name may take.
class CPlanner {
 public:
  CPlanner(const std::vector<CPlanEntry>& entries, const CNameRules& rules, const CPlanOptions& options)
      : m_entries(entries), m_rules(rules), m_options(options) {}

  CPlan Make() {
    const int count = static_cast<int>(m_entries.size());
    m_plan.outcomes.resize(m_entries.size());
    m_moves.assign(m_entries.size(), false);
    m_holders.reserve(m_entries.size());
    m_used.reserve(2 * m_entries.size());
    for (int i = 0; i < count; ++i) {
      const std::string key = Key(m_entries[i].name);
      m_holders[key].push_back(i);
      m_used.insert(key);
    }
    for (int i = 0; i < count; ++i) Judge(i);
    DecideWhoGetsEachName();
    FailThoseWaitingForAKeptName();
    OrderTheRenames();
    return std::move(m_plan);
  }

 private:
  std::string Key(const CString& name) const { return m_rules.key ? m_rules.key(name) : ExactNameKey(name); }
  bool Refuses(const CString& name) const { return m_rules.refuses && m_rules.refuses(name); }
  CPlanOutcome& Outcome(int i) { return m_plan.outcomes[static_cast<size_t>(i)]; }
  bool Renames(int i) const { return m_plan.outcomes[static_cast<size_t>(i)].verdict == PlanVerdict::rename; }

  // What an entry asks for, before any other entry is looked at.
  void Judge(int i) {
    const CPlanEntry& entry = m_entries[static_cast<size_t>(i)];
    CPlanOutcome& outcome = Outcome(i);
    if (!entry.takesPart) return;
    outcome.verdict = PlanVerdict::unchanged;
    if (!entry.hasNewName || entry.newName == entry.name) return;
    outcome.newName = entry.newName;
    const std::string key = Key(entry.newName);
    m_used.insert(key);
    if (Refuses(entry.newName)) {
      outcome.verdict = PlanVerdict::notCreatable;
      return;
    }
    outcome.verdict = PlanVerdict::rename;
    m_moves[static_cast<size_t>(i)] = true;
    if (m_wanters.find(key) == m_wanters.end()) m_wantedKeys.push_back(key);
    m_wanters[key].push_back(i);
  }

  // The first in order that wants a name has it, unless an entry that stays
  // where it is holds it; --fix-conflicts finds the later ones names of
  // their own.
  void DecideWhoGetsEachName() {
    for (const std::string& key : m_wantedKeys) {
      const std::vector<int>& wanters = m_wanters[key];
      const auto held = m_holders.find(key);
      const int keeper = held == m_holders.end() ? -1 : KeeperAmong(held->second, wanters.front());
      for (size_t n = 0; n < wanters.size(); ++n) {
        const int i = wanters[n];
        if (keeper >= 0) {
          Outcome(i).verdict = PlanVerdict::taken;
          Outcome(i).other = keeper;
        } else if (n > 0) {
          Outcome(i).verdict = PlanVerdict::conflict;
          Outcome(i).other = wanters.front();
        } else if (held != m_holders.end()) {
          m_waitsFor[i] = held->second.front();
        }
      }
      if (m_options.fixConflicts && keeper < 0) FixLaterOnes(wanters);
    }
  }

  // The entry among `holders` that keeps the name from `wanter`: one that
  // does not ask to move, or any but the wanter where two entries share
  // the name (no rename can make that name free); -1 when the name's only
  // holder asks to move away (or is the wanter itself, a change of letter
  // case). Whether the holder will have its own new name is decided
  // later: a later wanter of this name fails for want of it (conflict)
  // either way.
  int KeeperAmong(const std::vector<int>& holders, int wanter) const {
    if (holders.size() > 1) return holders.front() != wanter ? holders.front() : holders[1];
    const int holder = holders.front();
    return holder == wanter || m_moves[static_cast<size_t>(holder)] ? -1 : holder;
  }

  void FixLaterOnes(const std::vector<int>& wanters) {
    int number = 2;
    for (size_t n = 1; n < wanters.size(); ++n) {
      CPlanOutcome& outcome = Outcome(wanters[n]);
      const CString& wanted = outcome.newName;
      const int ext = ExtensionStart(m_rules.rule, wanted);
      const std::string base = wanted.str().substr(0, static_cast<size_t>(ext));
      const std::string extension = wanted.str().substr(static_cast<size_t>(ext));
      CString fixed;
      for (;; ++number) {
        fixed = CString(base + " (" + std::to_string(number) + ")" + extension);
        if (m_used.insert(Key(fixed)).second) break;
      }
      ++number;
      outcome.newName = fixed;
      outcome.fixed = true;
      outcome.other = wanters.front();
      outcome.verdict = Refuses(fixed) ? PlanVerdict::notCreatable : PlanVerdict::rename;
    }
  }

  // An entry whose name's holder fails keeps waiting in vain: it fails as
  // taken by that holder, and so on down its chain.
  void FailThoseWaitingForAKeptName() {
    std::unordered_map<int, int> waiter;
    for (const auto& [i, holder] : m_waitsFor) waiter[holder] = i;
    for (const auto& [i, holder] : m_waitsFor) {
      if (Renames(holder) || !Renames(i)) continue;
      for (int w = i, h = holder; w >= 0 && Renames(w); h = w, w = Find(waiter, w)) {
        Outcome(w).verdict = PlanVerdict::taken;
        Outcome(w).other = h;
      }
    }
  }

  static int Find(const std::unordered_map<int, int>& map, int key) {
    const auto found = map.find(key);
    return found == map.end() ? -1 : found->second;
  }

  // Every entry that renames waits for at most one other (the holder of its
  // new name) and is waited for by at most one (the one entry that has its
  // name), so the renames fall into chains and cycles: a chain is made
  // from its free end, a cycle opens at its first entry in order through
  // a stand-in name.
  void OrderTheRenames() {
    std::unordered_map<int, int> next, previous;
    for (const auto& [i, holder] : m_waitsFor) {
      if (!Renames(i)) continue;
      next[i] = holder;
      previous[holder] = i;
    }
    std::vector<bool> placed(m_entries.size(), false);
    for (int i = 0; i < static_cast<int>(m_entries.size()); ++i) {
      if (!Renames(i) || placed[static_cast<size_t>(i)]) continue;
      int end = i;
      while (Find(next, end) >= 0 && Find(next, end) != i) end = Find(next, end);
      if (Find(next, end) == i) {
        PlaceCycle(i, previous, placed);
      } else {
        int after = -1;
        for (int e = end; e >= 0; e = Find(previous, e)) {
          placed[static_cast<size_t>(e)] = true;
          after = AddStep(e, StepKind::direct, Name(e), Outcome(e).newName, after, -1);
        }
      }
    }
  }

  void PlaceCycle(int first, const std::unordered_map<int, int>& previous, std::vector<bool>& placed) {
    const int cycle = static_cast<int>(m_plan.standIns.size());
    const CString standIn = NewStandIn();
    m_plan.standIns.push_back(standIn);
    placed[static_cast<size_t>(first)] = true;
    int after = AddStep(first, StepKind::toStandIn, Name(first), standIn, -1, cycle);
    for (int e = Find(previous, first); e != first; e = Find(previous, e)) {
      placed[static_cast<size_t>(e)] = true;
      after = AddStep(e, StepKind::direct, Name(e), Outcome(e).newName, after, cycle);
    }
    AddStep(first, StepKind::fromStandIn, standIn, Outcome(first).newName, after, cycle);
  }

  const CString& Name(int i) const { return m_entries[static_cast<size_t>(i)].name; }

  int AddStep(int entry, StepKind kind, const CString& from, const CString& to, int after, int cycle) {
    CPlanStep step;
    step.entry = entry;
    step.kind = kind;
    step.from = from;
    step.to = to;
    step.after = after;
    step.cycle = cycle;
    m_plan.steps.push_back(step);
    return static_cast<int>(m_plan.steps.size()) - 1;
  }

  // Free of every name listed or wanted; the hex digits are the batch's
  // own, so a plan made twice of one folder names its stand-ins alike.
  CString NewStandIn() {
    if (m_tag.empty()) {
      uint32_t hash = 2166136261u;  // FNV-1a over the entries' names and new names
      auto mix = [&hash](const std::string& text) {
        for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
        hash = (hash ^ 0xFFu) * 16777619u;
      };
      for (const CPlanEntry& entry : m_entries) {
        mix(entry.name.str());
        mix(entry.hasNewName ? entry.newName.str() : std::string());
      }
      char hex[9];
      std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(hash));
      m_tag = hex;
    }
    for (;;) {
      CString name(".nomvane-" + std::to_string(++m_standIns) + "-" + m_tag);
      if (m_used.insert(Key(name)).second) return name;
    }
  }

  const std::vector<CPlanEntry>& m_entries;
  const CNameRules& m_rules;
  const CPlanOptions& m_options;
  CPlan m_plan;
  std::unordered_map<std::string, std::vector<int>> m_holders;  // key -> the entries listed under it
  std::unordered_map<std::string, std::vector<int>> m_wanters;  // key -> the entries that want it, in order
  std::vector<std::string> m_wantedKeys;                        // the keys of m_wanters, first wanted first
  std::vector<bool> m_moves;                                     // asks for a new name it can have
  std::unordered_set<std::string> m_used;                       // keys no made-up name may take
  std::unordered_map<int, int> m_waitsFor;                      // the winner of a held name -> its holder
  std::string m_tag;
  int m_standIns = 0;
};

}  // namespace

std::string ExactNameKey(const CString& name) { return name.str(); }

std::string FoldedNameKey(CharRule rule, const CString& name) {
  std::string key = name.str();
  for (int pos = 0; pos < name.GetLength(); pos += CharSize(rule, name, pos)) {
    // Only a character's first byte: a second byte may read as a letter.
    char& c = key[static_cast<size_t>(pos)];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return key;
}

int ExtensionStart(CharRule rule, const CString& name) {
  int start = name.GetLength();
  for (int pos = 0; pos < name.GetLength(); pos += CharSize(rule, name, pos)) {
    if (pos > 0 && name.GetAt(pos) == '.') start = pos;
  }
  return start;
}

CPlan MakePlan(const std::vector<CPlanEntry>& entries, const CNameRules& rules, const CPlanOptions& options) {
  return CPlanner(entries, rules, options).Make();
}
