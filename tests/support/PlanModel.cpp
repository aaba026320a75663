/*
 * Judges a plan, and a run of it, by replaying the renames on a multiset of names that stands for
 * the folder. CheckPlan first holds the outcomes to those of ModelOutcomes, then takes the steps
 * in order through Rename, and at last compares the folder with the planned names. CheckRun makes
 * a similar walk, but CPlanRun chooses the renames and a callback refuses some. Both stop at the
 * first broken promise, so later checks may build on earlier ones. Names meet by key, as in the
 * file system, while the final comparison is literal.
 */
#include "PlanModel.h"

#include <cstdio>
#include <map>
#include <set>

namespace {

using KeyFn = std::function<std::string(const CString&)>;

// Two names with equal keys are one name to the file system. Without a key function in the rules a
// name is its own key, so only identical names meet.
KeyFn KeyOf(const CNameRules& rules) {
  if (rules.key) return rules.key;
  return [](const CString& name) { return name.str(); };
}

bool Refused(const CNameRules& rules, const CString& name) { return rules.refuses && rules.refuses(name); }

const char* VerdictName(PlanVerdict verdict) {
  switch (verdict) {
    case PlanVerdict::outside: return "outside";
    case PlanVerdict::unchanged: return "unchanged";
    case PlanVerdict::rename: return "rename";
    case PlanVerdict::conflict: return "conflict";
    case PlanVerdict::taken: return "taken";
    case PlanVerdict::notCreatable: return "notCreatable";
  }
  return "?";
}

std::string ShownOutcome(const CPlanOutcome& outcome) {
  return std::string(VerdictName(outcome.verdict)) + " \"" + Shown(outcome.newName.str()) + "\" other " +
         std::to_string(outcome.other) + (outcome.fixed ? " fixed" : "");
}

// The rules as a whole: who wants which name, then who cannot have it
// because its holder stays, until nothing changes.
std::vector<CPlanOutcome> ModelOutcomes(const std::vector<CPlanEntry>& entries, const CNameRules& rules,
                                        const CPlanOptions& options) {
  const KeyFn key = KeyOf(rules);
  const int count = static_cast<int>(entries.size());
  std::vector<CPlanOutcome> outcomes(entries.size());
  std::map<std::string, std::vector<int>> holders, wanters;
  std::set<std::string> used;
  // Keys in the order they are first wanted. The map would give them sorted, yet the numbers
  // handed out below can depend on which key is served first.
  std::vector<std::string> wantedInOrder;
  for (int i = 0; i < count; ++i) {
    holders[key(entries[i].name)].push_back(i);
    // All present names go in before any number is tried, so an entry that takes no part blocks a
    // numbered name too.
    used.insert(key(entries[i].name));
  }
  std::vector<bool> candidate(entries.size(), false);
  for (int i = 0; i < count; ++i) {
    const CPlanEntry& e = entries[i];
    if (!e.takesPart) continue;
    outcomes[i].verdict = PlanVerdict::unchanged;
    if (!e.hasNewName || e.newName == e.name) continue;
    outcomes[i].newName = e.newName;
    // Done before the refusal test: a wanted name blocks numbered ones even when it cannot be
    // created.
    used.insert(key(e.newName));
    if (Refused(rules, e.newName)) {
      outcomes[i].verdict = PlanVerdict::notCreatable;
      continue;
    }
    candidate[i] = true;
    outcomes[i].verdict = PlanVerdict::rename;
    const std::string k = key(e.newName);
    if (wanters[k].empty()) wantedInOrder.push_back(k);
    wanters[k].push_back(i);
  }
  std::vector<int> holderOf(entries.size(), -1);  // the holder a winner waits for
  for (const std::string& k : wantedInOrder) {
    const std::vector<int>& w = wanters[k];
    // The name goes to its first wanter, w[0]. A keeper is treated as staying and so blocks all
    // the wanters; a holder is itself a candidate, and whether it leaves is settled only in the
    // last loop. When w[0] alone holds the key, as in a change of letter case under a folding key,
    // neither is set.
    int keeper = -1, holder = -1;
    const auto held = holders.find(k);
    if (held != holders.end()) {
      const std::vector<int>& h = held->second;
      if (h.size() > 1) {
        // Two holders under one key count as keeping it, even if they are candidates themselves.
        // The one reported is the first that is not the winner itself.
        keeper = h[0] != w[0] ? h[0] : h[1];
      } else if (h[0] != w[0]) {
        if (candidate[h[0]]) holder = h[0]; else keeper = h[0];
      }
    }
    int number = 2;
    for (size_t n = 0; n < w.size(); ++n) {
      CPlanOutcome& o = outcomes[w[n]];
      if (keeper >= 0) {
        o.verdict = PlanVerdict::taken;
        o.other = keeper;
      } else if (n == 0) {
        holderOf[w[n]] = holder;
      } else if (!options.fixConflicts) {
        o.verdict = PlanVerdict::conflict;
        o.other = w[0];
      } else {
        const std::string name = o.newName.str();
        size_t dot = name.size();
        // Starts at 1 so that a leading dot begins no extension: ".profile" gives ".profile (2)",
        // while "a.tar.gz" gives "a.tar (2).gz".
        for (size_t p = 1; p < name.size(); ++p) {
          if (name[p] == '.') dot = p;  // the tests' names are ASCII
        }
        CString fixed;
        // The insert both tests a name and reserves it, and the number runs on from one wanter to
        // the next. If three entries want a free "a.txt" and "a (2).txt" exists, the second gets
        // "a (3).txt" and the third "a (4).txt".
        do {
          fixed = CString(name.substr(0, dot) + " (" + std::to_string(number++) + ")" + name.substr(dot));
        } while (!used.insert(key(fixed)).second);
        o.newName = fixed;
        o.fixed = true;
        o.other = w[0];
        // No higher number is tried after a refusal: the entry keeps the refused name, marked as
        // fixed, and is not renamed.
        if (Refused(rules, fixed)) o.verdict = PlanVerdict::notCreatable;
      }
    }
  }
  // A winner whose holder does not leave becomes taken, which may block the entry waiting for it
  // in turn, hence the repetition. With 0: a -> b, 1: b -> c and 2: c staying, entry 1 is already
  // taken by 2, and entry 0 now becomes taken by 1. Verdicts here change only from rename to
  // taken, so the loop ends. In a ring such as a -> b, b -> a nobody is blocked, and both stay
  // renames.
  for (bool changed = true; changed;) {
    changed = false;
    for (int i = 0; i < count; ++i) {
      const int h = holderOf[i];
      if (outcomes[i].verdict != PlanVerdict::rename || h < 0 || outcomes[h].verdict == PlanVerdict::rename) continue;
      outcomes[i].verdict = PlanVerdict::taken;
      outcomes[i].other = h;
      changed = true;
    }
  }
  return outcomes;
}

// The folder: the names listed in it. Two of them may share a key where
// a test hands in a listing no file system would give.
using Folder = std::multiset<std::string>;

Folder StartingFolder(const std::vector<CPlanEntry>& entries) {
  Folder folder;
  for (const CPlanEntry& e : entries) folder.insert(e.name.str());
  return folder;
}

// The one rename the file system makes: never onto an existing name, and
// so never a change of letter case alone where the file system folds it.
std::string Rename(Folder& folder, const KeyFn& key, const CString& from, const CString& to) {
  const auto found = folder.find(from.str());
  if (found == folder.end()) return "renames \"" + Shown(from.str()) + "\", not there";
  for (const std::string& name : folder) {
    if (key(CString(name)) == key(to)) return "renames onto \"" + Shown(name) + "\", which exists";
  }
  // Erasing by iterator takes out one copy only, where a listing holds the same name twice.
  folder.erase(found);
  folder.insert(to.str());
  return std::string();
}

std::string Compare(const Folder& got, const Folder& expected) {
  if (got == expected) return std::string();
  std::string text = "the folder ends as {";
  for (const std::string& name : got) text += " \"" + Shown(name) + "\"";
  text += " }, not {";
  for (const std::string& name : expected) text += " \"" + Shown(name) + "\"";
  return text + " }";
}

}  // namespace

std::string Shown(const std::string& name) {
  std::string out;
  // As unsigned char a byte from 0x80 up stays positive, so 0xE9 comes out as \xE9. The backslash
  // is escaped too, or a name's own text could pass for an escape; a space becomes \x20.
  for (const unsigned char c : name) {
    if (c > 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

std::string ShownBatch(const std::vector<CPlanEntry>& entries) {
  std::string text;
  for (const CPlanEntry& e : entries) {
    text += " " + Shown(e.name.str());
    // "a->b" wants a new name, "a=" takes part without one, and a bare "a" takes no part.
    if (e.takesPart) text += e.hasNewName ? "->" + Shown(e.newName.str()) : "=";
  }
  return text;
}

std::string CheckPlan(const std::vector<CPlanEntry>& entries, const CNameRules& rules, const CPlanOptions& options,
                      const CPlan& plan) {
  const KeyFn key = KeyOf(rules);
  const std::vector<CPlanOutcome> model = ModelOutcomes(entries, rules, options);
  // Comes before the loops that index plan.outcomes by entry.
  if (plan.outcomes.size() != entries.size()) return "not one outcome per entry";
  for (size_t i = 0; i < entries.size(); ++i) {
    const CPlanOutcome& got = plan.outcomes[i];
    const CPlanOutcome& want = model[i];
    if (got.verdict != want.verdict || got.newName != want.newName || got.other != want.other ||
        got.fixed != want.fixed) {
      return "entry " + std::to_string(i) + ": " + ShownOutcome(got) + ", the model " + ShownOutcome(want);
    }
  }

  std::set<std::string> namesOfBatch;
  for (size_t i = 0; i < entries.size(); ++i) {
    namesOfBatch.insert(key(entries[i].name));
    if (entries[i].hasNewName) namesOfBatch.insert(key(entries[i].newName));
    namesOfBatch.insert(key(plan.outcomes[i].newName));
  }
  for (const CString& standIn : plan.standIns) {
    if (standIn.str().compare(0, 9, ".nomvane-") != 0) return "stand-in \"" + Shown(standIn.str()) + "\" is not ours";
    if (namesOfBatch.count(key(standIn))) return "stand-in \"" + Shown(standIn.str()) + "\" is a name of the batch";
  }

  Folder folder = StartingFolder(entries);
  std::set<std::string> start;
  for (const CPlanEntry& e : entries) start.insert(key(e.name));
  std::vector<int> stepsOf(entries.size(), 0);
  for (size_t s = 0; s < plan.steps.size(); ++s) {
    const CPlanStep& step = plan.steps[s];
    const std::string at = "step " + std::to_string(s) + " (" + Shown(step.from.str()) + " -> " + Shown(step.to.str()) + ")";
    // Tested first, since the outcomes and stepsOf are indexed with it.
    if (step.entry < 0 || step.entry >= static_cast<int>(entries.size())) return at + ": no entry";
    if (plan.outcomes[step.entry].verdict != PlanVerdict::rename) return at + ": renames an entry the plan does not";
    ++stepsOf[step.entry];
    if (step.after >= static_cast<int>(s)) return at + ": waits for a later step";
    if (step.after >= 0) {
      const CPlanStep& before = plan.steps[step.after];
      // The awaited step must move away the very name this one wants. A cycle's last step is
      // exempt here, but Rename below still finds out whether its target is free.
      if (step.kind != StepKind::fromStandIn && key(before.from) != key(step.to)) {
        return at + ": waits for a step that does not free its name";
      }
      if (before.cycle != step.cycle) return at + ": waits across a cycle's bounds";
    } else if (step.kind == StepKind::fromStandIn) {
      return at + ": a cycle's last step that waits for nothing";
    } else if (start.count(key(step.to)) && step.to != step.from) {
      return at + ": waits for nothing, yet its name is held";
    }
    if (step.cycle >= 0) {
      const CString& standIn = plan.standIns[step.cycle];
      const bool opens = s == 0 || plan.steps[s - 1].cycle != step.cycle;
      const bool closes = s + 1 == plan.steps.size() || plan.steps[s + 1].cycle != step.cycle;
      if (opens != (step.kind == StepKind::toStandIn) || closes != (step.kind == StepKind::fromStandIn)) {
        return at + ": a cycle that does not open and close through its stand-in";
      }
      if ((step.kind == StepKind::toStandIn && step.to != standIn) ||
          (step.kind == StepKind::fromStandIn && step.from != standIn)) {
        return at + ": not the cycle's stand-in";
      }
    }
    const std::string error = Rename(folder, key, step.from, step.to);
    if (!error.empty()) return at + ": " + error;
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    const bool renames = plan.outcomes[i].verdict == PlanVerdict::rename;
    if (renames && stepsOf[i] == 0) return "entry " + std::to_string(i) + " renames, but no step renames it";
    if (stepsOf[i] > 2) return "entry " + std::to_string(i) + " renamed more than twice";
  }
  Folder expected;
  for (size_t i = 0; i < entries.size(); ++i) {
    // The outcome's name rather than the wanted one, as a conflict may have given it a number.
    const CString& name = plan.outcomes[i].verdict == PlanVerdict::rename ? plan.outcomes[i].newName : entries[i].name;
    expected.insert(name.str());
  }
  return Compare(folder, expected);
}

// Indexes plan.outcomes by entry without a test of its size, so the plan must have one outcome per
// entry, as CheckPlan demands.
std::string CheckRun(const std::vector<CPlanEntry>& entries, const CNameRules& rules, const CPlan& plan,
                     const std::function<bool(int)>& refuses, bool refusesTakeBacks, int takeBackAfter) {
  const KeyFn key = KeyOf(rules);
  // Two names under one key are a listing no folder gives: its plan is
  // checked, but a take-back onto one of them would meet the other.
  std::set<std::string> keys;
  for (const CPlanEntry& e : entries) {
    if (!keys.insert(key(e.name)).second) return std::string();
  }
  Folder folder = StartingFolder(entries);
  const Folder start = folder;
  CPlanRun run(plan);
  CRunStep step;
  int asked = 0;
  bool takeBackRefused = false;
  while (run.Next(step)) {
    const std::string at = "rename " + std::to_string(asked) + " (" + Shown(step.from.str()) + " -> " + Shown(step.to.str()) + ")";
    // Bounds a run that would go on asking: with 4 steps, the counts 0 to 12 pass and 13 fails.
    if (asked > 3 * static_cast<int>(plan.steps.size())) return "the run does not end";
    const bool takeBack = step.step < 0;
    // A take-back reaches the callback only when take-backs may be refused; otherwise it is
    // carried out unasked.
    const bool refused = (!takeBack || refusesTakeBacks) && refuses(asked);
    if (!refused) {
      const std::string error = Rename(folder, key, step.from, step.to);
      if (!error.empty()) return at + ": " + error;
    } else {
      // A refusal leaves the folder as it is, but the rename would have
      // found its names as they must be all the same.
      Folder copy = folder;
      const std::string error = Rename(copy, key, step.from, step.to);
      if (!error.empty()) return at + " (refused): " + error;
      takeBackRefused = takeBackRefused || takeBack;
    }
    // The count serves as the reason, so each refusal has its own, and the check of causes below
    // can tell one from another.
    run.Report(!refused, asked);
    ++asked;
    if (asked == takeBackAfter) run.TakeBackEverything();
  }
  if (run.Stranded() != takeBackRefused) return "stranded is " + std::to_string(run.Stranded());
  // Applies only if the run lasted long enough for TakeBackEverything to be called.
  if (!takeBackRefused && takeBackAfter >= 0 && takeBackAfter <= asked) {
    const std::string whole = Compare(folder, start);
    if (!whole.empty()) return "taken back whole, " + whole;
  }
  Folder expected;
  for (size_t i = 0; i < entries.size(); ++i) {
    const CRunOutcome& outcome = run.Outcomes()[i];
    CString name = entries[i].name;
    switch (outcome.verdict) {
      case RunVerdict::renamed:
        name = plan.outcomes[i].newName;
        break;
      case RunVerdict::stranded:
        name = CString();
        for (const CPlanStep& s : plan.steps) {
          if (s.entry == static_cast<int>(i) && s.kind == StepKind::toStandIn) name = s.to;
        }
        break;
      case RunVerdict::pending:
        // An entry may be left pending only when the whole run was taken back before its turn.
        if (takeBackAfter < 0 || takeBackAfter > asked) return "entry " + std::to_string(i) + " still pending at the end";
        break;
      case RunVerdict::takenBack:
        // Without a cause the entry went back with the whole run; with one it must pass the same
        // test as an entry that waited.
        if (outcome.cause < 0 && takeBackAfter >= 0 && takeBackAfter <= asked) break;  // the whole run
        [[fallthrough]];
      case RunVerdict::waited:
        // (A cause whose own take-back was refused in turn is stranded.)
        if (outcome.cause < 0 ||
            (run.Outcomes()[outcome.cause].verdict != RunVerdict::refused &&
             run.Outcomes()[outcome.cause].verdict != RunVerdict::stranded) ||
            run.Outcomes()[outcome.cause].reason != outcome.reason) {
          return "entry " + std::to_string(i) + " names as its cause one that was not refused so";
        }
        break;
      case RunVerdict::notPlanned:
      case RunVerdict::refused:
        break;
    }
    expected.insert(name.str());
  }
  return Compare(folder, expected);
}
