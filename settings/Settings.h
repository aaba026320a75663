// The remembered directory and mode: section "SET" of the settings store,
// read when the main window opens and written by the Execute command before
// every pass. The window's build only: the store is the registry's.
#pragma once

#include "CString.h"
#include "RenameJob.h"

// Reads the remembered directory (empty when nothing valid is stored) and
// mode (passed on as stored; the window reads every non-zero mode as
// "replace every occurrence"). No job's field is read or needed.
void LoadSettings(CString& dir, int& mode);
// Writes the layout version, the job's directory (m_strDir) and its mode
// (m_bReplaceAll), each by itself.
void SaveSettings(const CRenameJob& job);
