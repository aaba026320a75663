#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "FolderLock.h"
#include "HeldFolder.h"
#include "NameCalls.h"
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

// The user's own mutex `what` in the one namespace of all sessions
// (Global\ names one for the desktop's, a scheduled task's and a
// service's sessions, where Local\ names one per session). Only the user
// may open it, and the user owns it, as set here: another user who made
// the name first is told by the owner (or by being refused at the open)
// and never shares this user's lock. Null, with `fault` telling why, when
// it cannot be had.
HANDLE OwnMutex(const std::string& what, CPlaceFault& fault) {
  std::string userText, user;
  if (!CurrentUser(userText, user)) {
    fault = {CPlaceFault::Kind::unusable, "Global\\Nomvane", static_cast<long>(GetLastError())};
    return nullptr;
  }
  const std::string name = "Global\\Nomvane." + userText + "." + what;
  const std::string security = "O:" + userText + "D:P(A;;GA;;;" + userText + ")";
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(security.c_str(), SDDL_REVISION_1, &descriptor, nullptr)) {
    fault = {CPlaceFault::Kind::unusable, name, static_cast<long>(GetLastError())};
    return nullptr;
  }
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
  HANDLE mutex = CreateMutexA(&attributes, FALSE, name.c_str());
  const DWORD created = GetLastError();
  LocalFree(descriptor);
  if (!mutex) {
    fault = {created == ERROR_ACCESS_DENIED ? CPlaceFault::Kind::foreign : CPlaceFault::Kind::unusable, name,
             static_cast<long>(created)};
    return nullptr;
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
      fault = {CPlaceFault::Kind::foreign, name, 0};
      return nullptr;
    }
  }
  return mutex;
}

// Whether `mutex` is this thread's now; WAIT_ABANDONED: the copy that held
// it ended without letting go, and it is this one's.
bool Own(HANDLE mutex, DWORD wait) {
  const DWORD waited = WaitForSingleObject(mutex, wait);
  return waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
}

// The clean-up's own mutex, one per user: a clean-up owns it for as long
// as it takes folders' locks to learn whether they are free, and a copy
// that finds a folder's lock held owns it while it asks once more, so
// that what holds the folder's lock then is a running pass or undo, never
// a clean-up.
class CCleanUpLock {
 public:
  CCleanUpLock() = default;
  CCleanUpLock(const CCleanUpLock&) = delete;
  CCleanUpLock& operator=(const CCleanUpLock&) = delete;
  ~CCleanUpLock() {
    if (!m_mutex) return;
    if (m_owned) ReleaseMutex(m_mutex);
    CloseHandle(m_mutex);
  }

  // `wait`: 0 for a clean-up, which goes without when another copy holds
  // it; INFINITE to wait until no clean-up runs.
  bool Take(DWORD wait) {
    CPlaceFault fault;
    m_mutex = OwnMutex("CleanUp", fault);
    m_owned = m_mutex && Own(m_mutex, wait);
    return m_owned;
  }

 private:
  HANDLE m_mutex = nullptr;
  bool m_owned = false;
};

}  // namespace

bool QueryJournalPlace(const char* dir, CString& place, CPlaceFault& fault) {
  // Windows gives every user a temporary folder of the user's own.
  std::string temp;
  if (!names::TempPath(temp)) {
    fault = {CPlaceFault::Kind::unusable, "TMP", static_cast<long>(GetLastError())};
    return false;
  }
  const std::string folder = CFolderLock::Identity(dir);
  if (folder.empty()) {
    fault = {CPlaceFault::Kind::folderUnknown, dir, 0};
    return false;
  }
  // The journal would be one of the files being renamed.
  if (CFolderLock::Identity(temp.c_str()) == folder) {
    fault = {CPlaceFault::Kind::isTheFolder, temp, 0};
    return false;
  }
  place = CString(temp);
  return true;
}

bool IsOwnPlace(const char* /*dir*/) { return false; }

std::string CFolderLock::Identity(const char* dir) {
  // Opening a directory needs the backup flag; nothing is read or written.
  HANDLE handle = names::OpenPath(dir, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS);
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
  return TakeByIdentity(identity, true);
}

CFolderLock::Take CFolderLock::TakeByIdentity(const std::string& identity, bool waitOutCleanUp) {
  Release();
  m_fault = CPlaceFault();
  HANDLE mutex = OwnMutex("Folder." + identity, m_fault);
  if (!mutex) return Take::unplaceable;
  if (!Own(mutex, 0)) {
    // A clean-up takes a folder's lock for a few calls: once none runs, one
    // more try tells a running pass from it.
    CCleanUpLock cleanUp;
    if (!waitOutCleanUp || !cleanUp.Take(INFINITE) || !Own(mutex, 0)) {
      CloseHandle(mutex);
      return Take::busy;
    }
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
  // lie in the temporary folder. One clean-up at a time, and none while a
  // copy waits one out.
  CCleanUpLock cleanUp;
  if (!cleanUp.Take(0)) return;
  std::string temp;
  if (!names::TempPath(temp)) return;
  const std::string pattern = temp + kOwnJournalPrefix + "*";
  WIN32_FIND_DATAW found;
  HANDLE find = names::FindFirst(pattern.c_str(), found);
  if (find == INVALID_HANDLE_VALUE) return;
  std::vector<std::string> journals;
  do {
    std::string name;
    // The journals' names are ASCII: a name that is no text here is none.
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
        names::FromWide(CP_UTF8, found.cFileName, static_cast<int>(wcslen(found.cFileName)), name)) {
      journals.push_back(name);
    }
  } while (FindNextFileW(find, &found));
  FindClose(find);
  const size_t prefix = std::string(kOwnJournalPrefix).size();
  for (const std::string& name : journals) {
    // The listing also matches short names: only the name itself counts.
    if (name.compare(0, prefix, kOwnJournalPrefix) != 0) continue;
    CFolderLock lock;
    if (lock.TakeByIdentity(name.substr(prefix), false) == CFolderLock::Take::taken) {
      names::DeletePath((temp + name).c_str());
    }
  }
}
