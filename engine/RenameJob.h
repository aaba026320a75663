// One pass over a directory: the texts and flags it was set up with, and the
// counts of what it renamed and failed to rename. The record and the
// substitution are RenameJob.cpp's, the pass (RunOver, ProbeTarget,
// PumpOneMessage) Pass.cpp's. Storing a job's directory and mode is the
// settings' (settings/Settings.h); each front end wires its own pass
// (ui/Execute.cpp, cli/commands/Command.cpp).
#pragma once

#include <cstdint>

#include "CString.h"
#include "PassContract.h"

class CNameMatcher;

class CRenameJob {
 public:
  CRenameJob() = default;

  void SetUp(const CString& dir, const CString& search, const CString& replace, int bNoReplace,
             int bReplaceAll);
  void GetCounts(int32_t* pnRenamed, int32_t* pnFailed) const;

  // The directory pass: one walk over the live listing of m_strDir, its
  // disk work through `medium` (the disk, or a dry run's simulation) and
  // its events told to `observer`. What is shown of it, and whether it is
  // recorded, is the front end's wiring. With a `filter`, only the files
  // it takes.
  PassOutcome RunOver(CPassMedium& medium, CPassObserver& observer, const CPassFilter* filter = nullptr);

  // One substitution step: replaces the first occurrence of the search text
  // at or after the start position. With `bContinue` 0 it starts at the
  // beginning; otherwise just behind the replacement the last step inserted.
  CString Substitute(CString name, int bContinue);

  // The whole substitution of one name, in the job's mode. True when the
  // name changed; `newName` then holds it.
  bool SubstituteName(const CString& name, CString& newName);

  // A matcher in place of the literal search (the command line's --regex
  // and --ignore-case); it must outlive the pass. None by default: the
  // window never sets one.
  void SetMatcher(const CNameMatcher* matcher) { m_pMatcher = matcher; }

  // 0: the path is free (an empty file could be created there and is gone
  // again); -1: an entry exists under it; -2: no file can be created there.
  // The disk's own probe (ProbeOnDisk), in the job's small integers.
  int ProbeTarget(CString path);

  void PumpOneMessage();

  // Where the last search of Substitute found the search text, or -1;
  // shared by all jobs of the process.
  static int s_nLastPos;

  CString m_strDir;
  // Where the pass keeps its journal. Empty: the window's, _____tmp_____ in
  // the temporary directory, which every window shares (and so two windows'
  // passes exclude each other through it); the command line gives each
  // folder a journal of its own.
  CString m_strJournal;
  CString m_strSearch;
  CString m_strReplace;
  int32_t m_nRenamed = 0;
  int32_t m_nFailed = 0;
  int m_bNoReplace = 0;
  int m_bReplaceAll = 0;
  const CNameMatcher* m_pMatcher = nullptr;
};
