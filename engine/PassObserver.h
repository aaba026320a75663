// What a front end hears of a running pass: one narrow hook between the
// pass and whoever shows or records it. The window's progress relay, the
// terminal's bar and the rename history all listen here; the pass itself
// never knows which front end runs it.
#pragma once

#include "CString.h"

class CPassObserver {
 public:
  virtual ~CPassObserver() = default;

  // A target file is examined anew (it was not in the journal): the
  // progress step. Called before the one-message pump.
  virtual void OnExamined() {}
  // The file is about to be renamed: its new name is free and creatable.
  virtual void OnRenaming(const CString& /*oldPath*/, const CString& /*newPath*/) {}
  // The rename is made and counted.
  virtual void OnRenamed(const CString& /*oldPath*/, const CString& /*newPath*/) {}
  // The new name was taken (-1) or no file can have it (-2); counted as failed.
  virtual void OnFailed(const CString& /*oldPath*/, const CString& /*newPath*/, int /*probeResult*/) {}
  // The journal cannot be placed: the pass ends before it lists anything.
  // The text and caption of the journal error; by default the ownerless
  // error box shows them, as the window does. A front end without windows
  // tells them its own way.
  virtual void OnJournalRefused(const char* text, const char* caption);
  // Another running copy's pass holds the journal: this pass is refused and
  // renames nothing. By default a warning box of the window's kind.
  virtual void OnPassBusy(const char* text, const char* caption);
};

// The window's relay: every examined file sends UM_PROGRESS_STEP to the main
// window's progress bar (nothing when the process has no main window).
class CWindowStepRelay : public CPassObserver {
 public:
  void OnExamined() override;
};
