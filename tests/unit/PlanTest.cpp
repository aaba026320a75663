// The plan of a whole batch: who gets which name (the first in order wins),
// renames ordered so that chains and cycles succeed, --fix-conflicts, and
// what a refused rename means for the rest of the run. Checked by tables
// and against a model over many random small batches (tests/support/
// PlanModel).

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "PlanModel.h"
#include "plan/Plan.h"
#include "plan/PlanRun.h"

namespace {

// A batch written as "a>b,b>c,c=,d": a to b, b to c, c taking part without
// a new name, d outside the batch.
std::vector<CPlanEntry> Batch(const std::string& text) {
  std::vector<CPlanEntry> entries;
  size_t start = 0;
  // The bound includes the end of the text, so an empty text gives one entry with an empty name,
  // and a trailing comma gives an empty last one. After the last item start is one past the size,
  // which ends the loop.
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    const std::string item = text.substr(start, end - start);
    start = end + 1;
    CPlanEntry entry;
    const size_t arrow = item.find('>');
    if (arrow != std::string::npos) {
      entry.name = CString(item.substr(0, arrow));
      // Both flags are set even when nothing follows the arrow; the new name is then empty.
      entry.takesPart = entry.hasNewName = true;
      entry.newName = CString(item.substr(arrow + 1));
    } else if (!item.empty() && item.back() == '=') {
      entry.name = CString(item.substr(0, item.size() - 1));
      // Without hasNewName the entry stays where it is, yet still holds its name against others,
      // as in "a>c,c=".
      entry.takesPart = true;
    } else {
      entry.name = CString(item);
    }
    entries.push_back(entry);
  }
  return entries;
}

CNameRules Rules(bool folded) {
  CNameRules rules;
  if (folded) rules.key = [](const CString& name) { return FoldedNameKey(CharRule::bytes, name); };
  // "?" stands for whatever this file system refuses; so does a name of
  // more than 9 bytes.
  rules.refuses = [](const CString& name) { return name.Find("?") >= 0 || name.GetLength() > 9; };
  return rules;
}

// The number after conflict is the index of the entry that won the name; after taken it is the
// index of the entry that holds it.
std::string Outcomes(const CPlan& plan) {
  std::string text;
  for (const CPlanOutcome& o : plan.outcomes) {
    if (!text.empty()) text += ", ";
    switch (o.verdict) {
      case PlanVerdict::outside: text += "outside"; break;
      case PlanVerdict::unchanged: text += "unchanged"; break;
      case PlanVerdict::rename: text += "rename " + o.newName.str(); break;
      case PlanVerdict::conflict: text += "conflict " + std::to_string(o.other); break;
      case PlanVerdict::taken: text += "taken " + std::to_string(o.other); break;
      case PlanVerdict::notCreatable: text += "notCreatable " + o.newName.str(); break;
    }
  }
  return text;
}

// The steps as "from>to", a stand-in as S.
std::string Steps(const CPlan& plan) {
  std::set<std::string> standIns;
  for (const CString& s : plan.standIns) standIns.insert(s.str());
  auto shown = [&standIns](const CString& name) { return standIns.count(name.str()) ? std::string("S") : name.str(); };
  std::string text;
  for (const CPlanStep& step : plan.steps) text += (text.empty() ? "" : " ") + shown(step.from) + ">" + shown(step.to);
  return text;
}

TEST(PlanTest, DecidesEveryNameAndOrdersTheRenames) {
  struct Row {
    const char* name;
    const char* batch;
    // With folding, a and A share one key, so the file itself stands in the way of its new
    // spelling and the rename takes two steps through S.
    bool folded;
    // With fix on, the loser of a conflict gets the first free number from 2 up. In "a>x,b>x,x
    // (2)" entry b finds x (2) listed and becomes x (3).
    bool fix;
    // Failures spread backwards. In "a>c,b>a,c>a" entry 2 loses the name a to entry 1 and keeps c,
    // so entry 0 finds c taken by 2 and keeps a, and entry 1 then finds a taken by 0.
    const char* outcomes;
    // An empty text means that no file moves at all.
    const char* steps;
  } rows[] = {
      {"a chain from its free end", "IMG>IMGIMG,IMGIMG>IMGIMGIMG", false, false,
       "rename IMGIMG, rename IMGIMGIMG", "IMGIMG>IMGIMGIMG IMG>IMGIMG"},
      {"a swap through a stand-in", "a>b,b>a", false, false, "rename b, rename a", "a>S b>a S>b"},
      {"a cycle of three", "a>b,b>c,c>a", false, false, "rename b, rename c, rename a", "a>S c>a b>c S>b"},
      {"a cycle opens at its first entry in order", "a,b>c,c>d,d>b", false, false,
       "outside, rename c, rename d, rename b", "b>S d>b c>d S>c"},
      {"the first in order wins", "a>x,b>x", false, false, "rename x, conflict 0", "a>x"},
      {"taken by an entry outside the batch", "a>c,c", false, false, "taken 1, outside", ""},
      {"taken by an entry that stays", "a>c,c=", false, false, "taken 1, unchanged", ""},
      {"a name no file can have", "a>b?", false, false, "notCreatable b?", ""},
      {"a chain that ends at a kept name fails whole", "a>b,b>c,c", false, false, "taken 1, taken 2, outside", ""},
      {"a conflict's loser keeps its name, and so on down", "a>c,b>a,c>a", false, false,
       "taken 2, taken 0, conflict 1", ""},
      {"a later wanter of a holder that fails still lost", "a>x,b>a,c>a,x", false, false,
       "taken 3, taken 0, conflict 1, outside", ""},
      {"unchanged in two ways", "a>a,b=", false, false, "unchanged, unchanged", ""},
      {"letter case counts: a plain rename", "a>A", false, false, "rename A", "a>A"},
      {"letter case folded: through a stand-in", "a>A", true, false, "rename A", "a>S S>A"},
      {"letter case folded: a swap of cases", "a>B,b>A", true, false, "rename B, rename A", "a>S b>A S>B"},
      {"letter case folded: one name twice", "a>X,b>x", true, false, "rename X, conflict 0", "a>X"},
      {"letter case folded: taken", "a>B,B", true, false, "taken 1, outside", ""},
      {"two entries under one key: no name moves onto it", "a>b,b,B", true, false, "taken 1, outside, outside", ""},
      {"fix: numbers before the extension", "a>x.txt,b>x.txt,c>x.txt", false, true,
       "rename x.txt, rename x (2).txt, rename x (3).txt", "a>x.txt b>x (2).txt c>x (3).txt"},
      {"fix: the last dot", "a>t.a.b,b>t.a.b", false, true, "rename t.a.b, rename t.a (2).b",
       "a>t.a.b b>t.a (2).b"},
      {"fix: a first dot is no extension", "a>.rc,b>.rc", false, true, "rename .rc, rename .rc (2)",
       "a>.rc b>.rc (2)"},
      {"fix: past a listed name", "a>x,b>x,x (2)", false, true, "rename x, rename x (3), outside",
       "a>x b>x (3)"},
      {"fix: past another entry's new name", "a>x,b>x,c>x (2)", false, true,
       "rename x, rename x (3), rename x (2)", "a>x b>x (3) c>x (2)"},
      {"fix: past a listed name by the file system's rule", "a>x,b>x,X (2)", true, true,
       "rename x, rename x (3), outside", "a>x b>x (3)"},
      {"fix: a made name no file can have", "a>abcdefgh,b>abcdefgh", false, true,
       "rename abcdefgh, notCreatable abcdefgh (2)", "a>abcdefgh"},
      {"fix: a name held outside is no conflict", "a>c,b>c,c", false, true, "taken 2, taken 2, outside", ""},
      {"fix: a chain through a made name", "a>b,b>c,c>b,d", false, true,
       "rename b, rename c, rename b (2), outside", "c>b (2) b>c a>b"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<CPlanEntry> entries = Batch(row.batch);
    CPlanOptions options;
    options.fixConflicts = row.fix;
    const CPlan plan = MakePlan(entries, Rules(row.folded), options);
    EXPECT_EQ(row.outcomes, Outcomes(plan));
    EXPECT_EQ(row.steps, Steps(plan));
    // The table fixes the exact answer; the model checks the general promises on the same batch
    // and returns an empty text when none is broken.
    EXPECT_EQ("", CheckPlan(entries, Rules(row.folded), options, plan));
  }
}

// The run's outcomes as "renamed", "refused", "waited 1" (the cause),
// "takenBack 1", "stranded".
std::string RunOutcomes(const CPlanRun& run) {
  std::string text;
  // The cause is the index of the entry whose refusal decided this one's fate, or -1 when
  // everything was taken back on request.
  for (const CRunOutcome& o : run.Outcomes()) {
    if (!text.empty()) text += ", ";
    switch (o.verdict) {
      case RunVerdict::notPlanned: text += "notPlanned"; break;
      case RunVerdict::pending: text += "pending"; break;
      case RunVerdict::renamed: text += "renamed"; break;
      case RunVerdict::refused: text += "refused"; break;
      case RunVerdict::waited: text += "waited " + std::to_string(o.cause); break;
      case RunVerdict::takenBack: text += "takenBack " + std::to_string(o.cause); break;
      case RunVerdict::stranded: text += "stranded"; break;
    }
  }
  return text;
}

// A refusal stops only what depends on it. Entries waiting for the refused one keep their names,
// an open cycle is undone in reverse order, and independent renames carry on.
TEST(PlanRunTest, ARefusedRenameFailsWhatWaitedForItAndTakesBackItsCycle) {
  // The loop compares these limits with asked + 1, which is at least 1, so -1 matches no rename.
  constexpr int kNever = -1;
  struct Row {
    const char* name;
    const char* batch;
    // Take-backs are counted too. In "a>b,b>a,c>d" with 1 refused, the order asked is 0 a>S, 1
    // b>a, 2 S>a, 3 c>d.
    std::set<int> refused;  // the renames the system refuses, counted from 0 as asked
    int stopAfter;          // Stop() after this many renames
    // Renames already made are undone last first; entries not reached yet remain pending.
    int takeBackAfter;      // TakeBackEverything() after this many renames
    const char* renames;    // as asked, a refused one in brackets
    const char* outcomes;
  } rows[] = {
      {"a chain's free end refused", "a>b,b>c", {0}, kNever, kNever, "[b>c]", "waited 1, refused"},
      {"a chain's other end refused", "a>b,b>c", {1}, kNever, kNever, "b>c [a>b]", "refused, renamed"},
      {"independent renames go on", "a>x,b>y", {0}, kNever, kNever, "[a>x] b>y", "refused, renamed"},
      {"a swap: the stand-in comes back at once", "a>b,b>a,c>d", {1}, kNever, kNever, "a>S [b>a] S>a c>d",
       "takenBack 1, refused, renamed"},
      {"a swap: the stand-in refused", "a>b,b>a", {0}, kNever, kNever, "[a>S]", "refused, waited 0"},
      {"a swap: its last step refused", "a>b,b>a", {2}, kNever, kNever, "a>S b>a [S>b] a>b S>a",
       "refused, takenBack 0"},
      {"a cycle of three cut short", "a>b,b>c,c>a", {2}, kNever, kNever, "a>S c>a [b>c] a>c S>a",
       "takenBack 1, refused, takenBack 1"},
      {"a take-back refused leaves the stand-in", "a>b,b>c,c>a", {2, 3}, kNever, kNever, "a>S c>a [b>c] [a>c]",
       "stranded, refused, renamed"},
      {"a stop finishes the open cycle only", "a>b,b>a,c>d", {}, 1, kNever, "a>S b>a S>b",
       "renamed, renamed, pending"},
      {"a stop between chains", "a>x,b>y", {}, 1, kNever, "a>x", "renamed, pending"},
      {"all taken back: a chain", "a>b,b>c,d>e", {}, kNever, 2, "b>c a>b b>a c>b", "takenBack -1, takenBack -1, pending"},
      {"all taken back: an open cycle", "a>b,b>a", {}, kNever, 2, "a>S b>a a>b S>a", "takenBack -1, takenBack -1"},
      {"all taken back: a whole cycle", "a>b,b>a", {}, kNever, 3, "a>S b>a S>b b>S a>b S>a",
       "takenBack -1, takenBack -1"},
      {"all taken back after a refusal", "a>x,b>y,c>z", {1}, kNever, 3, "a>x [b>y] c>z z>c x>a",
       "takenBack -1, refused, takenBack -1"},
      {"all taken back: a refused take-back holds the names behind it", "a>b,b>c", {2}, kNever, 2,
       "b>c a>b [b>a]", "renamed, renamed"},
      {"all taken back: a cycle's return refused", "a>b,b>a", {3}, kNever, 3, "a>S b>a S>b [b>S]",
       "renamed, renamed"},
      {"all taken back: a refused entry brought back from its stand-in stays refused", "a>b,b>a", {2, 4}, kNever, 5,
       "a>S b>a [S>b] a>b [S>a] S>a", "refused, takenBack 0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<CPlanEntry> entries = Batch(row.batch);
    const CPlan plan = MakePlan(entries, Rules(false));
    std::set<std::string> standIns;
    for (const CString& s : plan.standIns) standIns.insert(s.str());
    auto shown = [&standIns](const CString& name) { return standIns.count(name.str()) ? std::string("S") : name.str(); };
    CPlanRun run(plan);
    CRunStep step;
    std::string renames;
    bool takeBackRefused = false;
    // Each step handed out by Next is answered by one Report before the next is asked for, since
    // the answer decides what comes next.
    for (int asked = 0; run.Next(step); ++asked) {
      const bool refused = row.refused.count(asked) > 0;
      // A negative step number marks a take-back, which is not one of the plan's own steps.
      takeBackRefused = takeBackRefused || (refused && step.step < 0);
      const std::string rename = shown(step.from) + ">" + shown(step.to);
      renames += (renames.empty() ? "" : " ") + (refused ? "[" + rename + "]" : rename);
      // Every rename gets its own reason number, so a reason can be traced to a single refusal
      // below.
      run.Report(!refused, 100 + asked);
      if (asked + 1 == row.stopAfter) run.Stop();
      // This may fall after the plan's last step, as in the row that takes back a whole cycle
      // after 3 renames. It is therefore called before Next gets the chance to end the loop.
      if (asked + 1 == row.takeBackAfter) run.TakeBackEverything();
    }
    EXPECT_EQ(row.renames, renames);
    EXPECT_EQ(row.outcomes, RunOutcomes(run));
    for (const CRunOutcome& o : run.Outcomes()) {
      // A cause of -1 names no entry, so it must not be used as an index.
      if ((o.verdict == RunVerdict::waited || o.verdict == RunVerdict::takenBack) && o.cause >= 0) {
        EXPECT_EQ(run.Outcomes()[o.cause].reason, o.reason) << "a follower gives its cause's reason";
      }
    }
    // The model is given no stopping point, so rows with a Stop are checked by the table alone.
    if (row.stopAfter == kNever) {
      const auto refusedAt = row.refused;
      EXPECT_EQ("", CheckRun(entries, Rules(false), plan, [&refusedAt](int n) { return refusedAt.count(n) > 0; }, true,
                             row.takeBackAfter));
    }
    // The flag reports any refused take-back, even where no entry ends as stranded. After "b>c a>b
    // [b>a]" both entries count as renamed and it is still true; it also stays true when a second
    // try succeeds, as in "[S>a] S>a".
    EXPECT_EQ(takeBackRefused, run.Stranded());
  }
}

// Random small batches over a tiny alphabet, so that chains, swaps,
// cycles, conflicts, names held outside and names no file can have come
// up in nearly every one.
std::vector<CPlanEntry> RandomBatch(std::mt19937& random, bool folded) {
  // The numbered names are what --fix-conflicts would make out of a and x.t, so that it has to
  // count past them. The name a? can come up as a new name but is filtered out as a listed one.
  static const char* const kNames[] = {"a", "b", "c", "A", "B", "ab", "ba", "a?", "a (2)", "x.t", "x (2).t"};
  const size_t kinds = sizeof kNames / sizeof kNames[0];
  std::vector<CPlanEntry> entries;
  std::set<std::string> names;
  // One to seven names are drawn, but skipped draws are not repeated, so a batch may be smaller or
  // even empty.
  const int count = 1 + static_cast<int>(random() % 7);
  for (int n = 0; n < count; ++n) {
    std::string name = kNames[random() % kinds];
    // A listing never holds a name no file can have; nor, on a file system
    // that folds case, two spellings of one name (but now and then, to see
    // the plan stay sound).
    if (name.find('?') != std::string::npos || names.count(name)) continue;
    if (folded && random() % 8 != 0 && names.count(FoldedNameKey(CharRule::bytes, CString(name)))) continue;
    names.insert(name);
    // Spelling and key both go in, so that a later spelling of the same name is found by its key.
    names.insert(FoldedNameKey(CharRule::bytes, CString(name)));
    CPlanEntry entry;
    entry.name = CString(name);
    // About one entry in six stays outside the batch, and about one in eight of the others takes
    // part without a new name.
    entry.takesPart = random() % 6 != 0;
    entry.hasNewName = entry.takesPart && random() % 8 != 0;
    if (entry.hasNewName) entry.newName = CString(kNames[random() % kinds]);
    entries.push_back(entry);
  }
  return entries;
}

TEST(PlanTest, RandomBatchesKeepEveryPromise) {
  // The generator's sequence is set by the C++ standard and the draws use plain remainders, not
  // library distributions, so a failing batch comes up again on every platform.
  std::mt19937 random(25);
  int cycles = 0, chains = 0, conflicts = 0, taken = 0;
  for (int trial = 0; trial < 20000; ++trial) {
    // Odd trials fold case and every third one fixes conflicts, so each run of six trials covers
    // all four combinations.
    const bool folded = trial % 2 == 1;
    const std::vector<CPlanEntry> entries = RandomBatch(random, folded);
    CPlanOptions options;
    options.fixConflicts = trial % 3 == 0;
    const CPlan plan = MakePlan(entries, Rules(folded), options);
    const std::string broken = CheckPlan(entries, Rules(folded), options, plan);
    // The test stops at the first broken batch and prints it, which is enough to turn it into a
    // table row.
    ASSERT_EQ("", broken) << "batch" << ShownBatch(entries) << (folded ? ", folded" : "")
                          << (options.fixConflicts ? ", --fix-conflicts" : "");
    // Then run with a refusal at random renames, take-backs now and then
    // refused too.
    const unsigned mask = static_cast<unsigned>(random());
    // Now and then the whole run is taken back, as --atomic does.
    const int takeBackAfter = random() % 3 == 0 ? 1 + static_cast<int>(random() % (plan.steps.size() + 1)) : -1;
    // In two runs out of three the take-backs succeed, so both the full return and the broken one
    // are tried.
    const bool refusesTakeBacks = random() % 3 == 0;
    const std::string run = CheckRun(entries, Rules(folded), plan,
                                     [mask](int n) { return n < 30 && (mask >> (n + 2) & 1) && (mask & 3) != 0; },
                                     refusesTakeBacks, takeBackAfter);
    ASSERT_EQ("", run) << "batch" << ShownBatch(entries) << ", refusals " << mask;
    cycles += static_cast<int>(plan.standIns.size());
    // This counts steps that wait for another step outside any cycle.
    for (const CPlanStep& step : plan.steps) chains += step.after >= 0 && step.cycle < 0;
    for (const CPlanOutcome& o : plan.outcomes) {
      // A conflict solved by a number ends as a rename, so it is recognised by its fixed flag.
      conflicts += o.verdict == PlanVerdict::conflict || o.fixed;
      taken += o.verdict == PlanVerdict::taken;
    }
  }
  // The batches did hold what the test is for.
  // (About 1,000, 4,000, 2,500 and 6,000 of them with this seed.)
  EXPECT_GT(cycles, 500);
  // The limits are half of the usual counts or less, so they fail when the generator stops
  // producing a kind of case, not when its mix shifts a little.
  EXPECT_GT(chains, 2000);
  EXPECT_GT(conflicts, 1000);
  EXPECT_GT(taken, 3000);
}

TEST(PlanTest, StandInsAreFreeAndTheSameForTheSameBatch) {
  const std::vector<CPlanEntry> entries = Batch("a>b,b>a,c>d,d>c");
  const CPlan plan = MakePlan(entries, Rules(false));
  ASSERT_EQ(2u, plan.standIns.size());
  EXPECT_NE(plan.standIns[0], plan.standIns[1]);
  EXPECT_EQ(0, plan.standIns[0].Find(".nomvane-1-")) << plan.standIns[0].str();
  // The names must follow from the batch alone, without chance or time.
  EXPECT_EQ(plan.standIns, MakePlan(entries, Rules(false)).standIns) << "a dry run names the run's stand-ins";
  // A stand-in left behind by an earlier run is a listed name like any
  // other: the next one is another.
  std::vector<CPlanEntry> withOld = entries;
  for (const CString& old : plan.standIns) withOld.push_back(Batch(old.str()).front());
  const CPlan next = MakePlan(withOld, Rules(false));
  for (const CString& s : next.standIns) {
    for (const CString& old : plan.standIns) EXPECT_NE(old, s);
  }
  EXPECT_EQ("", CheckPlan(withOld, Rules(false), {}, next));
}

}  // namespace
