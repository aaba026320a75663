// libFuzzer target: the plan of a batch (MakePlan) and its run (CPlanRun),
// checked by tests/support/PlanModel against a model of the rules and a
// folder held in memory.
//
// Input: one byte of settings (bit 0: the file system folds letter case;
// bit 1: --fix-conflicts; bit 2: take-backs may be refused too; bit 3: the
// whole run is taken back, after as many renames as the top four bits
// say, plus one), then three
// bytes per entry (its name, what it does, its new name), up to 12
// entries; the bytes after them say which renames of the run the system
// refuses. Names come from a tiny set, so that chains, swaps, cycles and
// conflicts come up in nearly every input.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "PlanModel.h"
#include "plan/Plan.h"
#include "plan/PlanRun.h"

namespace {

constexpr size_t kMaxInput = 128;

const char* const kNames[] = {"a", "b", "c", "d", "A", "B", "ab", "ba", "a?", "x.t", "x (2).t", "x (3).t", ".nomvane-1-0"};
constexpr size_t kNameCount = sizeof kNames / sizeof kNames[0];

[[noreturn]] void Fail(const char* what, const std::vector<CPlanEntry>& entries, unsigned settings,
                       const std::string& detail) {
  std::fprintf(stderr, "plan: %s\n  batch%s (settings %u)\n  %s\n", what, ShownBatch(entries).c_str(), settings,
               detail.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > kMaxInput) return -1;
  const unsigned settings = data[0];
  const bool folded = (settings & 1) != 0;
  CNameRules rules;
  if (folded) rules.key = [](const CString& name) { return FoldedNameKey(CharRule::bytes, name); };
  rules.refuses = [](const CString& name) { return name.Find("?") >= 0 || name.GetLength() > 9; };
  CPlanOptions options;
  options.fixConflicts = (settings & 2) != 0;

  std::vector<CPlanEntry> entries;
  std::set<std::string> keys, names;
  size_t pos = 1;
  for (; pos + 3 <= size && entries.size() < 12; pos += 3) {
    const std::string name = kNames[data[pos] % kNameCount];
    const uint8_t what = data[pos + 1];
    if (what == 0xFF) {  // the end of the entries
      pos += 3;
      break;
    }
    // A listing holds no name no file can have, nor one name twice (by the
    // file system's rule, unless the input asks to see the plan stay sound
    // with such a listing).
    const std::string key = folded && (what & 0x80) == 0 ? FoldedNameKey(CharRule::bytes, CString(name)) : name;
    if (name.find('?') != std::string::npos || !keys.insert(key).second || !names.insert(name).second) continue;
    CPlanEntry entry;
    entry.name = CString(name);
    entry.takesPart = (what & 3) != 0;
    entry.hasNewName = (what & 3) != 1;
    if (entry.takesPart && entry.hasNewName) entry.newName = CString(kNames[data[pos + 2] % kNameCount]);
    entries.push_back(entry);
  }

  const CPlan plan = MakePlan(entries, rules, options);
  const std::string broken = CheckPlan(entries, rules, options, plan);
  if (!broken.empty()) Fail("the plan breaks a promise", entries, settings, broken);
  if (MakePlan(entries, rules, options).standIns != plan.standIns) Fail("two plans of one batch differ", entries, settings, "");

  const std::vector<uint8_t> refusals(data + std::min(pos, size), data + size);
  const std::string run = CheckRun(
      entries, rules, plan,
      [&refusals](int n) { return static_cast<size_t>(n / 8) < refusals.size() && (refusals[n / 8] >> (n % 8) & 1); },
      (settings & 4) != 0, (settings & 8) != 0 ? static_cast<int>(settings >> 4) + 1 : -1);
  if (!run.empty()) Fail("the run breaks a promise", entries, settings, run);
  return 0;
}
