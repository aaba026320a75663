// The whole batch of one folder planned before its first rename: which
// entry gets which name, which fails and why, and the renames in an order
// in which every one of them finds its new name free: chains from their
// free end, a cycle through one stand-in name. Pure: the listing and the
// file system's name rules are handed in; nothing here reaches a disk.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "CString.h"
#include "Mbcs.h"

// One entry of the folder, in the order the batch takes them (the listing's
// order: see NaturalOrder.h). Entries that do not take part still hold
// their names.
struct CPlanEntry {
  CString name;
  bool isFolder = false;
  bool takesPart = false;
  // The name the entry is to get; none when the batch leaves it alone.
  bool hasNewName = false;
  CString newName;
};

// How the file system judges names, handed in by the front end that knows
// it.
struct CNameRules {
  // The characters of the names (bytes, cp932 or utf8).
  CharRule rule = CharRule::bytes;
  // Two names are one name on this file system exactly when their keys are
  // equal: ExactNameKey, FoldedNameKey, or the system's own (Windows
  // folds letter case by Unicode). Empty: ExactNameKey.
  std::function<std::string(const CString& name)> key;
  // True for a name no file can have in this folder (the file system's
  // rules by its type, a name too long). Empty: every name can be had.
  std::function<bool(const CString& name)> refuses;
};

// The key of a file system that tells letter case apart: the bytes.
std::string ExactNameKey(const CString& name);
// The key of a file system that folds ASCII letters, by characters of
// `rule` (a second byte of code page 932 that reads as a letter is left
// alone).
std::string FoldedNameKey(CharRule rule, const CString& name);

struct CPlanOptions {
  // --fix-conflicts: an entry that wants the name of an earlier one gets
  // " (2)", " (3)"... before its extension instead of failing.
  bool fixConflicts = false;
};

enum class PlanVerdict {
  outside,       // takes no part; keeps its name
  unchanged,     // takes part; its name stays as it is
  rename,        // gets newName
  conflict,      // an earlier entry (other) wanted the same name and has it
  taken,         // the name is held by an entry (other) that keeps its own
  notCreatable,  // no file can have the name here
};

struct CPlanOutcome {
  PlanVerdict verdict = PlanVerdict::outside;
  // rename: the name the entry gets; conflict, taken, notCreatable: the
  // name it wanted (a fixed name where --fix-conflicts made one).
  CString newName;
  // conflict, and a name --fix-conflicts made: the entry that has the name
  // wanted; taken: the entry that holds it (outside the batch, unchanged,
  // or one that itself fails).
  int other = -1;
  // newName was made by --fix-conflicts.
  bool fixed = false;
};

enum class StepKind {
  direct,       // the entry to its new name
  toStandIn,    // the entry that opens a cycle to the cycle's stand-in name
  fromStandIn,  // that entry from the stand-in to its new name: the cycle's last step
};

// One rename of the plan, made in the plan's order.
struct CPlanStep {
  int entry = -1;
  StepKind kind = StepKind::direct;
  CString from;
  CString to;
  // The earlier step that frees `to` (or, for a cycle's last step, the
  // step before it); -1 when `to` is free from the start. When that step
  // was not made, neither is this one: the entry waited for its name.
  int after = -1;
  // The cycle this step belongs to, -1 for a step of a chain. A cycle's
  // steps follow each other, its toStandIn first and its fromStandIn
  // last; nothing outside the cycle waits for any of them.
  int cycle = -1;
};

struct CPlan {
  std::vector<CPlanOutcome> outcomes;  // one per entry, in the entries' order
  std::vector<CPlanStep> steps;        // every rename, in the order to make them
  std::vector<CString> standIns;       // per cycle, its stand-in name
};

// Plans the batch. The entries' names are distinct by `rules.key` (they are
// one folder's listing); an entry whose name shares its key with another's
// is one no name can be moved onto. When entries of the batch want one
// name, the first in order has it. A stand-in is ".nomvane-<n>-<hex>",
// where the hex digits come from the batch itself (a dry run shows the
// name the run makes), a name no entry holds or wants.
CPlan MakePlan(const std::vector<CPlanEntry>& entries, const CNameRules& rules, const CPlanOptions& options = {});

// Where the extension of `name` begins by characters of `rule`: at its last
// dot that is not its first character; the length of the name when it has
// none.
int ExtensionStart(CharRule rule, const CString& name);
