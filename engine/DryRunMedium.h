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
  // The folder held and its lock taken, as the pass takes them, for as
  // long as the prediction runs, so that no pass or undo changes the
  // folder under it; refused alike where another pass or undo holds it.
  Start OpenFolder(const CString& dir) override { return CDiskMedium::Open(m_folder, m_folderLock, dir, m_heldAs); }
  // The real listing of the held folder.
  std::unique_ptr<FindSource> List(FindEntry& first) override { return m_folder.List(first); }
  // The pass's own check that the journal can be opened, so that the dry run
  // refuses where the pass would; it takes no part in the journal's life:
  // an existing journal (perhaps a running pass's) is opened for reading
  // and left as it was, and for a missing one its directory is looked up,
  // nothing created.
  Start StartJournal(const CString& journal) override;
  // The simulated journal lists the new paths of the simulated renames, and
  // also their old paths: the real listing no longer yields those.
  bool JournalContains(const CString& fullPath) override;
  void JournalAppend(const CString& fullPath) override;
  // The prediction is made: the folder is free again.
  void FinishJournal() override { m_folderLock.Release(); }
  // A name that a simulated rename took (or the pass's own journal, there
  // from its first lookup on) is taken; a name that one moved away is free,
  // unless CreateNew refuses it for its form. The disk answers for every
  // other name, by the pass's own probe (ProbeOnDisk): an empty file is
  // created under it and removed again. A name with wildcards is looked up
  // as the pass looks it up, as a pattern, over the simulated directory.
  ProbeResult ProbeTarget(const CString& path) override;
  void Rename(const CString& oldPath, const CString& newPath) override;
  // A name a simulated rename took has the state of the file that moved
  // there; one it freed has none.
  bool FileState(const CString& path, CFileState& state) override;
  // As the disk answers it now.
  bool IsSameFile(const CString& a, const CString& b) override { return m_folder.IsSameFile(a, b); }
  // The disk's file, read as the pass reads it: reading writes nothing.
  bool ReadStart(const CString& path, size_t most, std::string& bytes, long& error) override {
    return m_folder.ReadStart(path, most, bytes, error);
  }

 private:
  ProbeResult ProbePattern(const CString& path) const;

  CHeldFolder m_folder;
  CFolderLock m_folderLock;

  CString m_journalPath;
  std::string m_journalKey;
  std::unordered_set<std::string> m_journal;    // appended paths, as they are
  std::unordered_set<std::string> m_movedAway;  // old paths, as they are
  std::unordered_map<std::string, CString> m_taken;  // by name key: the paths the renames took
  std::unordered_set<std::string> m_freed;           // name keys of the paths they freed
  std::unordered_map<std::string, CString> m_origin;  // by name key: where the file there stands on the disk
};
