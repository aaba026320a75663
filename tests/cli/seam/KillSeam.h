// Test seam, built only into nv_cli_seamed (the test-only build of
// nomvane-cli): a pass killed at a chosen rename, or a file held against
// renames just after its rename (so that taking that rename back is
// refused: no moment between the two can be hit from outside). A killed pass can be made
// at no other point from outside under Wine: between a rename's record and
// the rename there is no moment that another process could hit on
// purpose (natively strace's inject can, and CliKillTest uses it).
#pragma once

#include <memory>

#include "Output.h"
#include "PassContract.h"

class CKillSeam : public CPassObserver {
 public:
  // NOMVANE_TEST_KILL="renaming:N" ends the process at once at the N-th
  // rename, after its record and before the rename itself; "renamed:N"
  // just after the N-th rename is listed, before the next record;
  // "hold:N" holds the file under its new name just after the N-th rename
  // and goes on (Windows: open without delete sharing until the process
  // ends; Linux: the immutable flag, which the test clears). Null when the
  // variable is not set.
  static std::unique_ptr<CPassObserver> FromEnvironment(COutput& output);

  CKillSeam(COutput& output, int atRenaming, int atRenamed, int holdAt = 0)
      : m_output(output), m_atRenaming(atRenaming), m_atRenamed(atRenamed), m_holdAt(holdAt) {}

  void OnRenaming(const CString&, const CString&) override;
  void OnRenamed(const CString&, const CString&) override;

 private:
  // Whatever the pass listed reaches its stream first, as it would have
  // when a kill from outside came a moment later.
  [[noreturn]] void Kill();

  COutput& m_output;
  int m_atRenaming;
  int m_atRenamed;
  int m_holdAt;
  int m_renamings = 0;
  int m_renameds = 0;
};
