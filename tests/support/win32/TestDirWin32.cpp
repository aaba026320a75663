/*
 * Gives tests a temporary directory of their own and helpers for files, modification times and
 * environment variables, built on Win32 calls. Paths go through the ANSI functions, except in the
 * two UTF-8 helpers, which use the wide ones to reach names outside the system code page. TestDir
 * removes its whole tree at the end, while TempDirectoryRestored and FileHold undo their effect in
 * their destructors.
 */
#include <windows.h>

#include <algorithm>
#include <stdexcept>

#include "TestDir.h"

namespace {

void RemoveTree(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  // Windows refuses to delete a read-only file, so the attributes are reset first.
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  // A link (under Wine a Linux symbolic link) is never followed: what it
  // leads to is not the test's.
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    // A link to a directory goes with the first call and a link to a file with the second; the
    // call that does not fit just fails.
    RemoveDirectoryA(path.c_str());
    DeleteFileA(path.c_str());
  } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    // ListNames has closed its search handle by the time it returns; an open one could keep the
    // directory from being removed.
    for (const std::string& name : ListNames(path)) RemoveTree(path + "\\" + name);
    RemoveDirectoryA(path.c_str());
  } else {
    DeleteFileA(path.c_str());
  }
}

}  // namespace

TestDir::TestDir() {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  for (unsigned attempt = 0;; ++attempt) {
    m_path = std::string(temp) + "nomvane-test-" + std::to_string(GetCurrentProcessId()) + "-" +
             std::to_string(GetTickCount()) + "-" + std::to_string(attempt);
    if (CreateDirectoryA(m_path.c_str(), nullptr)) return;
    // A name already in use leads to another try with the next number, while other errors throw at
    // once. Attempts 0 to 101 are made before giving up.
    if (GetLastError() != ERROR_ALREADY_EXISTS || attempt > 100) {
      throw std::runtime_error("cannot create a test directory");
    }
  }
}

TestDir::~TestDir() { RemoveTree(m_path); }

void MakeFile(const std::string& path, const std::string& content) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + path);
  DWORD written = 0;
  WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
  CloseHandle(h);
}

namespace {

// The first call measures and the second fills. As the length is passed in, no terminating null is
// counted, and an empty text gives an empty result.
std::wstring WideOf(const std::string& text, UINT codePage) {
  const int size = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

}  // namespace

void MakeFileNamedInUtf8(const std::string& dir, const std::string& utf8Name, const std::string& content) {
  // The two parts are in different encodings, so they are converted separately and joined as wide
  // text.
  const std::wstring path = WideOf(dir, CP_ACP) + L"\\" + WideOf(utf8Name, CP_UTF8);
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + utf8Name);
  DWORD written = 0;
  WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
  CloseHandle(h);
}

std::vector<std::string> ListNamesInUtf8(const std::string& dir) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW((WideOf(dir, CP_ACP) + L"\\*").c_str(), &data);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      // Measured first, as in WideOf; the size again leaves out the terminating null.
      const int size = WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), nullptr, 0,
                                           nullptr, nullptr);
      std::string utf8(static_cast<size_t>(size), '\0');
      WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), utf8.data(), size, nullptr, nullptr);
      names.push_back(utf8);
    } while (FindNextFileW(h, &data));
    FindClose(h);
  }
  // Sorts by the UTF-8 bytes, not by the order the file system gave.
  std::sort(names.begin(), names.end());
  return names;
}

void ReplaceWithNewFile(const std::string& path, const std::string& content) {
  const std::string beside = path + ".new";
  MakeFile(beside, content);
  // Without this flag the move fails when the target exists. The path then names a new file, not
  // the old one rewritten.
  if (!MoveFileExA(beside.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    throw std::runtime_error("cannot replace " + path);
  }
}

void ShiftModifiedTime(const std::string& path, int seconds) {
  // A folder opens only with backup semantics.
  HANDLE h = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path);
  FILETIME written;
  GetFileTime(h, nullptr, nullptr, &written);
  ULARGE_INTEGER t;
  t.LowPart = written.dwLowDateTime;
  t.HighPart = written.dwHighDateTime;
  // A FILETIME counts units of 100 ns, ten million to the second. Negative seconds work through
  // unsigned wraparound: -2 ends up subtracting 20000000 units.
  t.QuadPart += static_cast<ULONGLONG>(seconds) * 10000000ULL;
  written.dwLowDateTime = t.LowPart;
  written.dwHighDateTime = t.HighPart;
  SetFileTime(h, nullptr, nullptr, &written);
  CloseHandle(h);
}

void SetModifiedTime(const std::string& path, int64_t seconds) {
  // Opened without backup semantics, so a folder ends in the throw below.
  HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path);
  ULARGE_INTEGER t;
  // Moves the start of the count from 1970 to 1601, where FILETIME begins. For seconds = 0 the
  // result is 116444736000000000.
  t.QuadPart = static_cast<ULONGLONG>(seconds + 11644473600LL) * 10000000ULL;
  FILETIME written;
  written.dwLowDateTime = t.LowPart;
  written.dwHighDateTime = t.HighPart;
  // The result is kept so that the handle is closed before a failure throws.
  const BOOL set = SetFileTime(h, nullptr, nullptr, &written);
  CloseHandle(h);
  if (!set) throw std::runtime_error("cannot touch " + path);
}

void MakeDirectory(const std::string& path) {
  if (!CreateDirectoryA(path.c_str(), nullptr)) throw std::runtime_error("cannot create directory " + path);
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool IsLink(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  // The attributes are those of the link itself, not of its target, and other reparse points such
  // as junctions count as links too.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool IsDirectory(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string ReadWholeFile(const std::string& path) {
  // Sharing for writing lets a file be read while another handle still has it open for writing.
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  // A file that cannot be opened looks the same to the caller as an empty one.
  if (h == INVALID_HANDLE_VALUE) return "";
  std::string content;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0) content.append(buffer, got);
  CloseHandle(h);
  return content;
}

std::vector<std::string> ListNames(const std::string& dir) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &data);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = data.cFileName;
      if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(h, &data));
    FindClose(h);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// This replaces the whole attribute set, so a file that was read-only stops being so.
void MakeHidden(const std::string& path) { SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN); }

void MakeReadOnly(const std::string& path) {
  if (!SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY)) {
    throw std::runtime_error("cannot make " + path + " read-only");
  }
}

void SetTempDirectory(const std::string& dir) {
  // GetTempPathA looks at TMP before TEMP, so both are set to keep them in agreement.
  SetEnvironmentVariableA("TMP", dir.c_str());
  SetEnvironmentVariableA("TEMP", dir.c_str());
}

bool SetStateDirectory(const std::string& dir) { return SetEnvironmentVariableA("LOCALAPPDATA", dir.c_str()) != FALSE; }

void SetEnvironment(const std::string& name, const std::string& value) {
  // A null value removes the variable, which is what an empty string asks for here.
  SetEnvironmentVariableA(name.c_str(), value.empty() ? nullptr : value.c_str());
}

TempDirectoryRestored::TempDirectoryRestored() {
  // The history follows LOCALAPPDATA.
  for (const char* name : {"TMP", "TEMP", "LOCALAPPDATA"}) {
    char value[MAX_PATH] = "";
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    // The length is 0 for a variable that is unset or empty; the mark makes the destructor remove
    // it.
    m_saved.emplace_back(name, length > 0 && length < sizeof value ? value : "\x01");
  }
}

TempDirectoryRestored::~TempDirectoryRestored() {
  for (const auto& [name, value] : m_saved) {
    SetEnvironmentVariableA(name.c_str(), value == "\x01" ? nullptr : value.c_str());
  }
}

void ChangeDirectory(const std::string& dir) {
  if (!SetCurrentDirectoryA(dir.c_str())) throw std::runtime_error("cannot change to " + dir);
}

std::string CurrentDirectory() {
  char buffer[MAX_PATH];
  return GetCurrentDirectoryA(MAX_PATH, buffer) ? buffer : "";
}

std::string RootDirectory() { return "C:\\"; }

FileHold::FileHold(const std::string& path) {
  // Sharing for reading alone makes Windows refuse to write, rename or delete the file while the
  // handle is open. The hold must therefore end before the TestDir around it.
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h != INVALID_HANDLE_VALUE) m_handle = reinterpret_cast<intptr_t>(h);
}

FileHold::~FileHold() {
  if (held()) CloseHandle(reinterpret_cast<HANDLE>(m_handle));
}

// Reports failure without trying, so callers must cope with having no link.
bool MakeSymlink(const std::string&, const std::string&) { return false; }
