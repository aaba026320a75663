// Renames that change only a name's letter case, for the command line.
//
// Windows takes a name that differs from a file's own only in letter case
// for that file's name: the pass's probe finds it taken, and the window
// counts such a file as failed, as designed. The command line renames it:
// when the entry under the new name is the very file being renamed (not
// another one that only looks alike), the new name counts as free, and the
// file goes there in two renames through a free temporary name beside it,
// because a single rename to a name the system takes for the same one is
// not a rename to it everywhere (under Wine every one-call way returns
// success and leaves the name as it was). Each of the two steps is
// recorded in the history before it is made, as every rename is, so a pass
// killed between them leaves the file under the temporary name and an
// --undo finds it there; and neither step changes only letter case, so the
// undo can always make them back.
//
// Where names differ by case on the file system (POSIX), no new name is
// ever one with its old name, and both classes only pass calls on.
#pragma once

#include "CString.h"
#include "PassContract.h"

// True when the file system takes the two different paths for one name.
bool IsCaseOnlyRename(const CString& oldPath, const CString& newPath);

// The pass's medium with case-only renames made as said above: `inner` does
// the work (the disk, or a dry run's simulation), `steps` hears each step
// as a rename of its own (the history, before anything else).
class CCaseRenameMedium : public CForwardingMedium {
 public:
  CCaseRenameMedium(CPassMedium& inner, CPassObserver& steps) : CForwardingMedium(inner), m_steps(steps) {}

  ProbeResult RenameIfFree(const CString& oldPath, const CString& newPath) override;

 private:
  CPassObserver& m_steps;
};

// In front of the history: the pass's own record of a case-only rename
// gives way to the records of its two steps (CCaseRenameMedium); its
// outcome is still counted once.
class CCaseRenameRecords : public CPassObserver {
 public:
  explicit CCaseRenameRecords(CPassObserver& history) : m_history(history) {}

  void OnExamined() override { m_history.OnExamined(); }
  void OnRenaming(const CString& oldPath, const CString& newPath) override {
    if (!IsCaseOnlyRename(oldPath, newPath)) m_history.OnRenaming(oldPath, newPath);
  }
  void OnRenamed(const CString& oldPath, const CString& newPath) override { m_history.OnRenamed(oldPath, newPath); }
  void OnFailed(const CString& oldPath, const CString& newPath, ProbeResult why) override {
    m_history.OnFailed(oldPath, newPath, why);
  }

 private:
  CPassObserver& m_history;
};
