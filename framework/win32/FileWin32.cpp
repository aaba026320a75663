#include <windows.h>
#include <shlwapi.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <unordered_map>
#include <utility>

#include "File.h"
#include "FileException.h"
#include "FileFind.h"
#include "Mbcs.h"
#include "NameCalls.h"
#include "VolumeCache.h"

namespace {

const char* LastPart(const char* path) { return path + LastPartStart(path, static_cast<int>(std::strlen(path))); }

// Whether the file just created under `path` is listed under the name asked
// for. Windows stores some names under others (a trailing dot or blank goes,
// a byte that the code page cannot read is dropped, and Wine cuts a name too
// long for the Linux file system beneath it), and then no file of that
// name exists: the listing shows another, which no journal line names.
bool ListedAsAsked(const char* path) {
  WIN32_FIND_DATAW data;
  HANDLE find = names::FindFirst(path, data);
  if (find == INVALID_HANDLE_VALUE) return false;
  FindClose(find);
  std::string listed;
  return names::FromWide(names::CodePage(), data.cFileName, static_cast<int>(wcslen(data.cFileName)), listed) &&
         listed == LastPart(path);
}

// A listed entry from the wide listing, in the names' code page. Where that
// cannot write the name (the system code page: "naïve", "한글"; UTF-8: a
// lone surrogate), the entry says so and carries the system's likeness
// ("naive", "??"), which no file has: the narrow listing would hand it over
// as if it were a real name. So does a U+FFFD in UTF-8: Wine lists a Linux
// name's bytes that are no UTF-8 so, and finds the file by it, but a
// rename then writes the character itself in the bytes' place.
void TakeEntry(const WIN32_FIND_DATAW& data, FindEntry& entry) {
  entry.attributes = data.dwFileAttributes;
  const int length = static_cast<int>(wcslen(data.cFileName));
  std::string name;
  entry.outsideCodePage = !names::FromWide(names::CodePage(), data.cFileName, length, name) ||
                          (names::CodePage() == CP_UTF8 && std::wmemchr(data.cFileName, 0xFFFD, length) != nullptr);
  entry.name = CString(std::move(name));
}

class Win32FindSource : public FindSource {
 public:
  explicit Win32FindSource(HANDLE handle) : m_handle(handle) {}
  ~Win32FindSource() override { FindClose(m_handle); }
  bool Next(FindEntry& entry) override {
    WIN32_FIND_DATAW data;
    if (!FindNextFileW(m_handle, &data)) return false;
    TakeEntry(data, entry);
    return true;
  }

 private:
  HANDLE m_handle;
};

}  // namespace

bool PatternMatchesName(const char* pattern, const char* name) {
  // The shell's matcher: * and ? without regard to letter case. Short names
  // (through which FindFirstFileA also matches) are not considered.
  if (!names::GoWide()) return PathMatchSpecA(name, pattern) != FALSE;
  std::wstring widePattern, wideName;
  return names::ToWide(names::CodePage(), pattern, static_cast<int>(std::strlen(pattern)), widePattern) &&
         names::ToWide(names::CodePage(), name, static_cast<int>(std::strlen(name)), wideName) &&
         PathMatchSpecW(wideName.c_str(), widePattern.c_str()) != FALSE;
}

std::unique_ptr<FindSource> StartPlatformFind(const CString& pattern, FindEntry& first) {
  WIN32_FIND_DATAW data;
  HANDLE handle = names::FindFirst(pattern.GetString(), data);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  TakeEntry(data, first);
  return std::make_unique<Win32FindSource>(handle);
}

bool CFile::CreateNew(const char* path) {
  Close();
  HANDLE handle = names::OpenPath(path, GENERIC_READ, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
  if (handle == INVALID_HANDLE_VALUE) return false;
  // A file created under another name than the one asked for goes again:
  // no file can have that name.
  if (GetFileType(handle) == FILE_TYPE_DISK && !ListedAsAsked(path)) {
    CloseHandle(handle);
    names::DeletePath(path);
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  m_handle = reinterpret_cast<intptr_t>(handle);
  return true;
}

CFile::Probe CFile::ProbeNew(const char* path) {
  // Deleted when the handle goes, also when the process is killed first.
  HANDLE handle =
      names::OpenPath(path, GENERIC_READ | DELETE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE);
  if (handle == INVALID_HANDLE_VALUE) return Probe::notCreated;
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    return Probe::notAFile;
  }
  // A file created under another name than the one asked for: no file can
  // have that name. It goes with the handle.
  const bool asked = ListedAsAsked(path);
  CloseHandle(handle);
  // The deletion at the close reports nothing; where it did not happen
  // (a folder that lets files be made but not removed), the removal that
  // the probe makes raises as it always did.
  if (names::PathAttributes(path) != INVALID_FILE_ATTRIBUTES) Remove(path);
  if (!asked) {
    SetLastError(ERROR_INVALID_NAME);
    return Probe::notCreated;
  }
  return Probe::created;
}

void CFile::RemoveLeftOverProbes() {}

bool CFile::TryRemove(const char* path) { return names::DeletePath(path) != FALSE; }

bool CFile::IsDiskFile() const {
  return m_handle != -1 && GetFileType(reinterpret_cast<HANDLE>(m_handle)) == FILE_TYPE_DISK;
}

void CFile::Close() {
  if (m_handle != -1) CloseHandle(reinterpret_cast<HANDLE>(m_handle));
  m_handle = -1;
}

bool CFile::GetStatus(const char* path) {
  FindEntry entry;
  return StartPlatformFind(path, entry) != nullptr;
}

void CFile::Remove(const char* path) {
  if (!names::DeletePath(path)) CFileException::ThrowOsError(static_cast<long>(GetLastError()));
}

void CFile::Rename(const char* oldPath, const char* newPath) {
  if (!names::MovePath(oldPath, newPath)) CFileException::ThrowOsError(static_cast<long>(GetLastError()));
}

bool CFile::TryRename(const char* oldPath, const char* newPath, long& error) {
  if (names::MovePath(oldPath, newPath)) return true;
  error = static_cast<long>(GetLastError());
  return false;
}

void CFile::RaiseFileError(long error) {
  CFileException::ThrowOsError(error);
  std::abort();  // ThrowOsError always raises
}

namespace {

// CON, PRN, AUX, NUL, COM0-9, LPT0-9, CONIN$, CONOUT$: with any extension
// and blanks before it, in any letter case.
bool IsDeviceName(const char* name) {
  std::string base(name, std::strcspn(name, "."));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL" || base == "CONIN$" || base == "CONOUT$") {
    return true;
  }
  return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) && base[3] >= '0' &&
         base[3] <= '9';
}

}  // namespace

bool CFile::ProbeMustComeFirst(const char* oldPath, const char* newPath) {
  // An ANSI path of MAX_PATH bytes or more: the creation refuses it, while
  // the rename's second path may be taken longer. The wide calls take
  // paths of any length.
  if (!names::GoWide() && std::strlen(newPath) >= MAX_PATH) return true;
  if (RefusesNewName(newPath) || NameKey(oldPath) == NameKey(newPath)) return true;
  const char* name = LastPart(newPath);
  const int length = static_cast<int>(std::strlen(name));
  if (length == 0 || IsDeviceName(name)) return true;
  // The last character, judged from the start: a lead byte with nothing
  // after it is dropped, as a trailing dot or blank is. A '~' is one of
  // its own, not the second byte of a double-byte character (0x7E).
  int last = 0;
  for (int pos = 0; pos < length; pos += CharSizeAt(name, length, pos)) {
    if (name[pos] == '~') return true;
    last = pos;
  }
  if (name[last] == '.' || name[last] == ' ' || last + CharSizeAt(name, length, last) > length) return true;
  std::wstring text;
  if (!names::ToWide(names::CodePage(), name, length, text)) return true;
  const int wide = static_cast<int>(text.size());
  // Wine cuts a name whose UTF-8 form passes 255 bytes; Windows refuses
  // one of more than 255 characters.
  const int utf8 = WideCharToMultiByte(CP_UTF8, 0, text.data(), wide, nullptr, 0, nullptr, nullptr);
  return wide > 255 || utf8 <= 0 || utf8 > 255;
}

std::string CFile::NameKey(const char* path) {
  const UINT codePage = names::CodePage();
  const int length = MultiByteToWideChar(codePage, 0, path, -1, nullptr, 0);
  if (length <= 1) return path;
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, path, -1, wide.data(), length);
  wide.resize(static_cast<size_t>(length - 1));
  CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
  for (wchar_t& c : wide) {
    if (c == L'/') c = L'\\';
  }
  return std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(wchar_t));
}

bool CFile::RefusesNewName(const char* path) {
  // Judged on characters: 0x7C, a "|", is also a second byte.
  const int length = static_cast<int>(std::strlen(path));
  int last = 0;
  for (int pos = 0; pos < length; pos += CharSizeAt(path, length, pos)) {
    if (path[pos] == '\\' || path[pos] == '/') last = pos + 1;
  }
  for (int pos = last; pos < length; pos += CharSizeAt(path, length, pos)) {
    const unsigned char c = static_cast<unsigned char>(path[pos]);
    if (c < 0x20 || std::strchr("*?<>|\"", c)) return true;
  }
  return false;
}

namespace {

bool FileIdentity(const char* path, BY_HANDLE_FILE_INFORMATION& info) {
  HANDLE handle = names::OpenPath(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const BOOL ok = GetFileInformationByHandle(handle, &info);
  CloseHandle(handle);
  return ok != FALSE;
}

}  // namespace

bool CFile::IsSameFile(const char* a, const char* b) {
  BY_HANDLE_FILE_INFORMATION infoA, infoB;
  return FileIdentity(a, infoA) && FileIdentity(b, infoB) &&
         infoA.dwVolumeSerialNumber == infoB.dwVolumeSerialNumber &&
         infoA.nFileIndexHigh == infoB.nFileIndexHigh && infoA.nFileIndexLow == infoB.nFileIndexLow;
}

namespace {

using VolumeMap = std::unordered_map<std::string, uint64_t>;

// The folder part of a path as the file system takes it (letter case
// aside), the key under which its files' volume is remembered.
std::string FolderKey(const char* path) { return CFile::NameKey(std::string(path, LastPart(path)).c_str()); }

}  // namespace

void* CVolumeScope::NewCache() { return new VolumeMap; }
void CVolumeScope::DeleteCache(void* cache) { delete static_cast<VolumeMap*>(cache); }

bool KnownVolume(const char* path, uint64_t& volume) {
  auto* map = static_cast<VolumeMap*>(CVolumeScope::Innermost());
  if (!map) return false;
  const auto found = map->find(FolderKey(path));
  if (found == map->end()) return false;
  volume = found->second;
  return true;
}

void RememberVolume(const char* path, uint64_t volume) {
  if (auto* map = static_cast<VolumeMap*>(CVolumeScope::Innermost())) (*map)[FolderKey(path)] = volume;
}
