#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "FolderLock.h"
#include "HeldFolder.h"
#include "System.h"

namespace {

// The process's user as a SID and its text; false when it cannot be told.
bool CurrentUser(std::string& text, std::string& sid) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  char buffer[256];
  DWORD size = 0;
  const BOOL known = GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size);
  CloseHandle(token);
  if (!known) return false;
  PSID user = reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid;
  char* converted = nullptr;
  if (!ConvertSidToStringSidA(user, &converted)) return false;
  text = converted;
  LocalFree(converted);
  sid.assign(static_cast<const char*>(user), GetLengthSid(user));
  return true;
}

}  // namespace

bool QueryJournalPlace(const char* dir, CString& place, CPlaceFault& fault) {
  // Windows gives every user a temporary folder of the user's own.
  char temp[MAX_PATH + 1];
  const unsigned length = QueryTempPath(temp, sizeof temp);
  if (length == 0 || length >= sizeof temp) {
    fault = {CPlaceFault::Kind::unusable, "TMP", static_cast<long>(GetLastError())};
    return false;
  }
  const std::string folder = CFolderLock::Identity(dir);
  if (folder.empty()) {
    fault = {CPlaceFault::Kind::folderUnknown, dir, 0};
    return false;
  }
  // The journal would be one of the files being renamed.
  if (CFolderLock::Identity(temp) == folder) {
    fault = {CPlaceFault::Kind::isTheFolder, std::string(temp, length), 0};
    return false;
  }
  place = CString(temp, static_cast<int>(length));
  return true;
}

bool IsOwnPlace(const char* /*dir*/) { return false; }

std::string CFolderLock::Identity(const char* dir) {
  // Opening a directory needs the backup flag; nothing is read or written.
  HANDLE handle = CreateFileA(dir, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::string();
  BY_HANDLE_FILE_INFORMATION info;
  const BOOL known = GetFileInformationByHandle(handle, &info);
  CloseHandle(handle);
  if (!known || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return std::string();
  char text[32];
  std::snprintf(text, sizeof text, "%08lx-%08lx%08lx", static_cast<unsigned long>(info.dwVolumeSerialNumber),
                static_cast<unsigned long>(info.nFileIndexHigh), static_cast<unsigned long>(info.nFileIndexLow));
  return text;
}

CFolderLock::Take CFolderLock::TryAcquire(const char* dir) { return TryAcquireFor(Identity(dir), dir); }

CFolderLock::Take CFolderLock::TryAcquire(const CHeldFolder& folder) {
  return TryAcquireFor(folder.Identity(), folder.Path().str());
}

CFolderLock::Take CFolderLock::TryAcquireFor(const std::string& identity, const std::string& dir) {
  Release();
  if (identity.empty()) {
    m_fault = {CPlaceFault::Kind::folderUnknown, dir, 0};
    return Take::unplaceable;
  }
  return TryAcquireIdentity(identity);
}

CFolderLock::Take CFolderLock::TryAcquireIdentity(const std::string& identity) {
  Release();
  m_fault = CPlaceFault();
  std::string userText, user;
  if (!CurrentUser(userText, user)) {
    m_fault = {CPlaceFault::Kind::unusable, "Global\\Nomvane", static_cast<long>(GetLastError())};
    return Take::unplaceable;
  }
  // Global\: one name for every session of the user (the desktop's, a
  // scheduled task's, a service's), where Local\ would be one per session.
  // Only the user may open it, and the user owns it, as set here: another
  // user who made the name first is told by the owner (or by being refused
  // at the open) and never shares this user's lock.
  const std::string name = "Global\\Nomvane." + userText + ".Folder." + identity;
  const std::string security = "O:" + userText + "D:P(A;;GA;;;" + userText + ")";
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(security.c_str(), SDDL_REVISION_1, &descriptor, nullptr)) {
    m_fault = {CPlaceFault::Kind::unusable, name, static_cast<long>(GetLastError())};
    return Take::unplaceable;
  }
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
  HANDLE mutex = CreateMutexA(&attributes, FALSE, name.c_str());
  const DWORD created = GetLastError();
  LocalFree(descriptor);
  if (!mutex) {
    m_fault = {created == ERROR_ACCESS_DENIED ? CPlaceFault::Kind::foreign : CPlaceFault::Kind::unusable, name,
               static_cast<long>(created)};
    return Take::unplaceable;
  }
  if (created == ERROR_ALREADY_EXISTS) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR found = nullptr;
    const bool ours = GetSecurityInfo(mutex, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                                      nullptr, &found) == ERROR_SUCCESS &&
                      owner && EqualSid(owner, const_cast<char*>(user.data()));
    if (found) LocalFree(found);
    if (!ours) {
      CloseHandle(mutex);
      m_fault = {CPlaceFault::Kind::foreign, name, 0};
      return Take::unplaceable;
    }
  }
  // WAIT_ABANDONED: the copy that held it ended without letting go; the
  // lock is this one's now.
  const DWORD waited = WaitForSingleObject(mutex, 0);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    CloseHandle(mutex);
    return Take::busy;
  }
  m_handle = reinterpret_cast<intptr_t>(mutex);
  return Take::taken;
}

void CFolderLock::Release() {
  if (m_handle == -1) return;
  HANDLE mutex = reinterpret_cast<HANDLE>(m_handle);
  ReleaseMutex(mutex);
  CloseHandle(mutex);
  m_handle = -1;
}

void RemoveLeftOverLocksAndJournals() {
  // The locks are mutexes, which go with their last holder; the journals
  // lie in the temporary folder.
  char temp[MAX_PATH + 1];
  const unsigned length = QueryTempPath(temp, sizeof temp);
  if (length == 0 || length >= sizeof temp) return;
  const std::string pattern = std::string(temp, length) + kOwnJournalPrefix + "*";
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA(pattern.c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  std::vector<std::string> names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.emplace_back(found.cFileName);
  } while (FindNextFileA(find, &found));
  FindClose(find);
  const size_t prefix = std::string(kOwnJournalPrefix).size();
  for (const std::string& name : names) {
    // The listing also matches short names: only the name itself counts.
    if (name.compare(0, prefix, kOwnJournalPrefix) != 0) continue;
    CFolderLock lock;
    if (lock.TryAcquireIdentity(name.substr(prefix)) == CFolderLock::Take::taken) {
      DeleteFileA((std::string(temp, length) + name).c_str());
    }
  }
}
