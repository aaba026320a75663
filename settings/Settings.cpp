// The remembered directory and mode: to be written.
#include "RenameJob.h"

void CRenameJob::LoadSettings(CString& dir, int& mode) {
  dir.Empty();
  mode = 0;
}

void CRenameJob::SaveSettings() {}
