// A plan's promises checked by running it on a folder held in memory, for
// the unit tests and the fuzz target alike: the outcomes against a model
// of the rules written apart from the planner, and every step against the
// folder as the steps leave it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "plan/Plan.h"
#include "plan/PlanRun.h"

// What broke, or an empty text when the plan keeps every promise: the
// outcomes are the model's; made in order, every step finds its old name
// and its new one free; no entry is renamed twice but a cycle's opener
// (there and back through the stand-in); each step's `after` frees its
// new name; a cycle's steps follow each other and nothing outside waits
// for them; in the end every entry has its planned name and no stand-in
// is left.
std::string CheckPlan(const std::vector<CPlanEntry>& entries, const CNameRules& rules, const CPlanOptions& options,
                      const CPlan& plan);

// The same plan executed through CPlanRun, the system refusing the renames
// for which `refuses` (given the count of renames asked for so far) says
// so, with its count as the reason; a take-back is refused only when
// `refusesTakeBacks`; after `takeBackAfter` renames (-1: never) the whole
// run is taken back (TakeBackEverything). What broke, or empty: no rename
// ever lands on an existing name or misses its old one; an entry ends
// where its run outcome says (renamed: under its new name; stranded: under
// its stand-in; any other: under its own); a stand-in is left only after
// a refused take-back; an entry that waited names a refused one as its
// cause; a run taken back whole with no take-back refused leaves the
// folder as it was. (A listing with two names under one key is not run.)
std::string CheckRun(const std::vector<CPlanEntry>& entries, const CNameRules& rules, const CPlan& plan,
                     const std::function<bool(int)>& refuses, bool refusesTakeBacks, int takeBackAfter = -1);

// A name's bytes, printable: letters and digits as they are, others as \xNN.
std::string Shown(const std::string& name);
// A batch as one line for a failure message.
std::string ShownBatch(const std::vector<CPlanEntry>& entries);
