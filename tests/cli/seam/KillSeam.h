// Test seam, built only into nv_cli_seamed (the test-only build of
// nomvane-cli): a pass killed at a chosen rename. A killed pass can be made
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
  // just after the N-th rename is listed, before the next record. Null
  // when the variable is not set.
  static std::unique_ptr<CPassObserver> FromEnvironment(COutput& output);

  CKillSeam(COutput& output, int atRenaming, int atRenamed)
      : m_output(output), m_atRenaming(atRenaming), m_atRenamed(atRenamed) {}

  void OnRenaming(const CString&, const CString&) override;
  void OnRenamed(const CString&, const CString&) override;

 private:
  // Whatever the pass listed reaches its stream first, as it would have
  // when a kill from outside came a moment later.
  [[noreturn]] void Kill();

  COutput& m_output;
  int m_atRenaming;
  int m_atRenamed;
  int m_renamings = 0;
  int m_renameds = 0;
};
