// The remembered directory and mode, guarded by the layout version that
// this program writes. Nothing here is ever reported: a value that cannot be
// read yields its default, a write that fails is passed over.
#include "Settings.h"

#include "WinApp.h"

namespace {

const char kSection[] = "SET";
const char kVersionEntry[] = "VERSION";
const char kDirEntry[] = "DIR_PATH";
const char kModeEntry[] = "MODE";
// The layout this program reads and writes; a section of any other layout
// counts as empty until the next save rewrites it.
const char kLayoutVersion[] = "0.02";
// The default of the text values, and what a directory never saved reads as.
const char kNoText[] = "NULL";

}  // namespace

void LoadSettings(CString& dir, int& mode) {
  dir.Empty();
  mode = 0;
  CWinApp* app = AfxGetApp();
  if (!app) return;
  if (app->ReadSettingString(kSection, kVersionEntry, kNoText) != kLayoutVersion) return;
  dir = app->ReadSettingString(kSection, kDirEntry, kNoText);
  if (dir == kNoText) dir.Empty();
  // Passed on as stored: the main window reads every non-zero mode as
  // "replace every occurrence".
  mode = app->ReadSettingInt(kSection, kModeEntry, 0);
}

void SaveSettings(const CRenameJob& job) {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  app->WriteSettingString(kSection, kVersionEntry, kLayoutVersion);
  app->WriteSettingString(kSection, kDirEntry, job.m_strDir);
  app->WriteSettingInt(kSection, kModeEntry, job.m_bReplaceAll);
}
