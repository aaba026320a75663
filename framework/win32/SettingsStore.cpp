// The settings store: to be written.
#include "WinApp.h"

void CWinApp::SetSettingsKey(const char* makerKey) { m_strSettingsKey = makerKey; }
CString CWinApp::ReadSettingString(const char*, const char*, const char* defaultText) { return defaultText; }
int CWinApp::ReadSettingInt(const char*, const char*, int defaultValue) { return defaultValue; }
bool CWinApp::WriteSettingString(const char*, const char*, const char*) { return false; }
bool CWinApp::WriteSettingInt(const char*, const char*, int) { return false; }
