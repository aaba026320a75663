// The dry run: the pass's own walk over the real listing, with its disk work
// answered from a simulation of the directory instead of done. Nothing is
// renamed and no journal is left. On a directory that nothing else changes
// meanwhile, the pass then renames and fails exactly the files the dry run
// reported, in the same order: the listing yields the remaining original
// entries in the same order whatever is renamed meanwhile, and a renamed
// file that the real listing meets again is passed over by the journal,
// which the simulation answers alike.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "DiskMedium.h"
#include "PassContract.h"

class CDryRunMedium : public CPassMedium {
 public:
  // The pass's own check that the journal can be opened, so that the dry run
  // refuses exactly when the pass would: an existing journal is opened and
  // left as it was, a missing one is created and removed again at once.
  Start StartJournal(const CString& journal) override;
  // The simulated journal lists the new paths of the simulated renames, and
  // also their old paths: the real listing no longer yields those.
  bool JournalContains(const CString& fullPath) override;
  void JournalAppend(const CString& fullPath) override;
  void FinishJournal() override {}
  // A name that a simulated rename took (or the pass's own journal, there
  // from its first lookup on) is taken; a name that one moved away is free,
  // unless CreateNew refuses it for its form. The disk answers for every
  // other name, by the pass's own probe (ProbeOnDisk): an empty file is
  // created under it and removed again. A name with wildcards is looked up
  // as the pass looks it up, as a pattern, over the simulated directory.
  ProbeResult ProbeTarget(const CString& path) override;
  void Rename(const CString& oldPath, const CString& newPath) override;

 private:
  ProbeResult ProbePattern(const CString& path) const;

  CString m_journalPath;
  std::string m_journalKey;
  std::unordered_set<std::string> m_journal;    // appended paths, as they are
  std::unordered_set<std::string> m_movedAway;  // old paths, as they are
  std::unordered_map<std::string, CString> m_taken;  // by name key: the paths the renames took
  std::unordered_set<std::string> m_freed;           // name keys of the paths they freed
};
