// A registry key that the current user may only read, for tests of
// settings that cannot be written.
#pragma once

#include <windows.h>
#include <aclapi.h>

#include <stdexcept>
#include <string>
#include <vector>

// Grants the current user nothing but reading on a key while the object
// lives, then puts the key's own access list back. The handle that restores
// it was opened before the key was locked.
class ReadOnlyKey {
 public:
  ReadOnlyKey(HKEY root, const std::string& path) {
    if (RegOpenKeyExA(root, path.c_str(), 0, READ_CONTROL | WRITE_DAC, &m_key) != ERROR_SUCCESS) {
      throw std::runtime_error("cannot open " + path + " to change its access");
    }
    DWORD size = 0;
    RegGetKeySecurity(m_key, DACL_SECURITY_INFORMATION, nullptr, &size);
    m_original.resize(size);
    if (RegGetKeySecurity(m_key, DACL_SECURITY_INFORMATION, m_original.data(), &size) != ERROR_SUCCESS) {
      throw std::runtime_error("cannot read the access of " + path);
    }

    HANDLE token = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
    std::vector<BYTE> user(256);
    DWORD userSize = static_cast<DWORD>(user.size());
    const BOOL gotUser = GetTokenInformation(token, TokenUser, user.data(), userSize, &userSize);
    CloseHandle(token);
    if (!gotUser) throw std::runtime_error("cannot find the current user");

    EXPLICIT_ACCESS_A access = {};
    access.grfAccessPermissions = KEY_READ;
    access.grfAccessMode = SET_ACCESS;
    access.grfInheritance = NO_INHERITANCE;
    access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access.Trustee.TrusteeType = TRUSTEE_IS_USER;
    access.Trustee.ptstrName = static_cast<LPSTR>(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid);
    PACL acl = nullptr;
    SECURITY_DESCRIPTOR descriptor;
    const bool locked = SetEntriesInAclA(1, &access, nullptr, &acl) == ERROR_SUCCESS &&
                        InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
                        SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) &&
                        RegSetKeySecurity(m_key, DACL_SECURITY_INFORMATION, &descriptor) == ERROR_SUCCESS;
    LocalFree(acl);
    if (!locked) throw std::runtime_error("cannot make " + path + " read-only");
  }
  ~ReadOnlyKey() {
    RegSetKeySecurity(m_key, DACL_SECURITY_INFORMATION, m_original.data());
    RegCloseKey(m_key);
  }
  ReadOnlyKey(const ReadOnlyKey&) = delete;
  ReadOnlyKey& operator=(const ReadOnlyKey&) = delete;

 private:
  HKEY m_key = nullptr;
  std::vector<BYTE> m_original;
};
