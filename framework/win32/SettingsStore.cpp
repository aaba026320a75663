// The per-user settings store: values in the registry under
// HKEY_CURRENT_USER\software\<maker>\<application name>\<section>. No key
// stays open between operations, so every operation sees the store as it
// stands, whatever other running copies of the program wrote meanwhile.
#include "WinApp.h"

#include <cstring>
#include <vector>

namespace {

// Reads ask for write access too: a key that grants reading only makes the
// store unreachable, and the reads then yield their defaults.
constexpr REGSAM kStoreAccess = KEY_READ | KEY_WRITE;

HKEY OpenOrCreateKey(HKEY parent, const char* name) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (::RegCreateKeyExA(parent, name, 0, nullptr, REG_OPTION_NON_VOLATILE, kStoreAccess, nullptr, &key,
                        &disposition) != ERROR_SUCCESS) {
    return nullptr;
  }
  return key;
}

void ReleaseKey(HKEY key) {
  if (key) ::RegCloseKey(key);
}

// The section's key for one operation, or none when the store cannot be
// reached. The user's software key is only opened, never created; the
// levels below it are created when missing, so the first read of a new
// user leaves the empty section behind. A level without a name (no maker
// named yet) would put the values one level too high: the store is then
// unreachable.
HKEY ReachSection(const CWinApp& app, const char* section) {
  if (app.m_strSettingsKey.IsEmpty() || app.m_strAppName.IsEmpty() || !section || !*section) return nullptr;
  HKEY software = nullptr;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, "software", 0, kStoreAccess, &software) != ERROR_SUCCESS) return nullptr;
  HKEY maker = OpenOrCreateKey(software, app.m_strSettingsKey);
  HKEY application = maker ? OpenOrCreateKey(maker, app.m_strAppName) : nullptr;
  ReleaseKey(maker);
  ReleaseKey(software);
  if (!application) return nullptr;
  HKEY sectionKey = OpenOrCreateKey(application, section);
  ReleaseKey(application);
  return sectionKey;
}

}  // namespace

void CWinApp::SetSettingsKey(const char* makerKey) { m_strSettingsKey = makerKey; }

CString CWinApp::ReadSettingString(const char* section, const char* entry, const char* defaultText) {
  HKEY key = entry ? ReachSection(*this, section) : nullptr;
  if (!key) return defaultText;
  // One zero byte more than the data (the size check keeps the count from
  // wrapping): a text stored without its terminating zero, or data of
  // another type, still ends inside the buffer.
  std::vector<char> data;
  DWORD size = 0;
  LONG result = ::RegQueryValueExA(key, entry, nullptr, nullptr, nullptr, &size);
  if (result == ERROR_SUCCESS && size < MAXDWORD) {
    data.assign(size + 1, '\0');
    result = ::RegQueryValueExA(key, entry, nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()), &size);
  }
  ReleaseKey(key);
  if (result != ERROR_SUCCESS || data.empty()) return defaultText;
  return CString(data.data());
}

int CWinApp::ReadSettingInt(const char* section, const char* entry, int defaultValue) {
  HKEY key = entry ? ReachSection(*this, section) : nullptr;
  if (!key) return defaultValue;
  // Data longer than four bytes fails the read; shorter data leaves the
  // high bytes zero, so it reads as the little-endian number of the bytes
  // there are.
  BYTE data[4] = {0, 0, 0, 0};
  DWORD size = sizeof data;
  const LONG result = ::RegQueryValueExA(key, entry, nullptr, nullptr, data, &size);
  ReleaseKey(key);
  if (result != ERROR_SUCCESS) return defaultValue;
  const DWORD number = static_cast<DWORD>(data[0]) | static_cast<DWORD>(data[1]) << 8 |
                       static_cast<DWORD>(data[2]) << 16 | static_cast<DWORD>(data[3]) << 24;
  return static_cast<int>(number);
}

bool CWinApp::WriteSettingString(const char* section, const char* entry, const char* text) {
  HKEY key = entry && text ? ReachSection(*this, section) : nullptr;
  if (!key) return false;
  const size_t size = std::strlen(text) + 1;  // with the terminating zero
  const LONG result =
      ::RegSetValueExA(key, entry, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(size));
  ReleaseKey(key);
  return result == ERROR_SUCCESS;
}

bool CWinApp::WriteSettingInt(const char* section, const char* entry, int value) {
  HKEY key = entry ? ReachSection(*this, section) : nullptr;
  if (!key) return false;
  const DWORD data = static_cast<DWORD>(value);
  const LONG result =
      ::RegSetValueExA(key, entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
  ReleaseKey(key);
  return result == ERROR_SUCCESS;
}
