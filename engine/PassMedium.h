// Where the pass's work on the disk lands: the journal, the probe of a new
// name and the rename. The real pass works on the disk (CDiskMedium); a dry
// run answers the same calls from a simulation, so that it walks exactly
// the pass's own steps and cannot drift from it.
#pragma once

#include <memory>

#include "CString.h"
#include "Journal.h"
#include "PassLock.h"

class CPassMedium {
 public:
  virtual ~CPassMedium() = default;

  enum class Start {
    started,      // the journal is the pass's own now
    unplaceable,  // it cannot be opened: the journal error box
    busy,         // another running copy's pass holds it: refused
  };
  // The pass's start with the journal's path: the journal can be opened
  // (created empty when missing) and an old one is removed. A removal that
  // fails raises CFileException.
  virtual Start StartJournal(const CString& journal) = 0;
  // Whether the journal lists `fullPath` now, as reading it from its start
  // would answer, or the pass appended it and could not write it.
  virtual bool JournalContains(const CString& fullPath) = 0;
  virtual void JournalAppend(const CString& fullPath) = 0;
  // The pass's end: the journal is removed when it exists.
  virtual void FinishJournal() = 0;

  // 0: the path is free and creatable; -1: an entry is there; -2: no file
  // can be created there. A probe file that cannot be removed raises.
  virtual int ProbeTarget(const CString& path) = 0;
  // Raises CFileException when the file system refuses; never replaces.
  virtual void Rename(const CString& oldPath, const CString& newPath) = 0;
};

// The disk itself, at the file system's speed: the journal's lines are held
// in an index that is checked against the file before every lookup, and the
// probe makes the new name's lookup only when the creation fails. The pass
// lock is held from the start until the medium goes.
class CDiskMedium : public CPassMedium {
 public:
  Start StartJournal(const CString& journal) override;
  bool JournalContains(const CString& fullPath) override;
  void JournalAppend(const CString& fullPath) override;
  void FinishJournal() override;
  int ProbeTarget(const CString& path) override;
  void Rename(const CString& oldPath, const CString& newPath) override;

 private:
  CPassLock m_lock;
  std::unique_ptr<CJournal> m_journal;
};
