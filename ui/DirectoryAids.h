// The directory field that takes a path dropped from the shell, the
// progress bar that steps on the pass's step message, and the folder chooser.
#pragma once

#include <windows.h>
#include <shlobj.h>

#include "Controls.h"

// The directory field: the first dropped item's path replaces its text.
class CDropPathEdit : public CEdit {
 public:
  ~CDropPathEdit() override = default;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// The private message that the window's pass sends to the main window's
// progress bar (IDC_PROGRESS) once for every file it examines anew.
constexpr UINT UM_PROGRESS_STEP = 0xFFFA;

// The progress bar: each step message of the pass is one step of the bar.
class CStepProgressCtrl : public CProgressCtrl {
 public:
  ~CStepProgressCtrl() override = default;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// Test seam: the two shell calls behind the folder chooser. The real
// chooser is driven in the tests where Wine allows; a folder that has no
// file-system path cannot be chosen there, so tests may stand in for the
// calls. The program always uses the shell's own.
struct FolderChooserCalls {
  PIDLIST_ABSOLUTE (*browse)(BROWSEINFOA* request);
  BOOL (*getPath)(PCIDLIST_ABSOLUTE item, char* path);
};
extern const FolderChooserCalls kShellFolderChooser;

// Shows the system's folder chooser, modal to the main window. `buffer`
// (at least 260 bytes) receives the chosen folder's full path without a
// trailing backslash. 0: chosen; -10: chosen, but the system gave no
// file-system path for it; -11: cancelled.
int BrowseForDirectory(char* buffer, const FolderChooserCalls& calls = kShellFolderChooser);
