#include <windows.h>
#include <shlobj.h>

#include <cstring>

#include "File.h"
#include "Mbcs.h"
#include "NameCalls.h"
#include "System.h"
#include "WinApp.h"

namespace {

// A system's text as the narrow calls answer: its length, or the size
// needed when it does not fit.
unsigned Answer(bool known, const std::string& text, char* buffer, unsigned size) {
  if (!known) return 0;
  if (text.size() >= size) return static_cast<unsigned>(text.size() + 1);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<unsigned>(text.size());
}

}  // namespace

unsigned QueryTempPath(char* buffer, unsigned size) {
  if (!names::GoWide()) return GetTempPathA(size, buffer);
  std::string path;
  return Answer(names::TempPath(path), path, buffer, size);
}

unsigned QueryCurrentDirectory(char* buffer, unsigned size) {
  if (!names::GoWide()) return GetCurrentDirectoryA(size, buffer);
  std::string path;
  return Answer(names::CurrentDirectory(path), path, buffer, size);
}

void PumpOneWindowMessage() {
  // A pass without a main window (the command line) has no window to keep
  // answering; every look into the queue would cost a call into the system
  // (under Wine, into its server) for each file.
  if (!AfxGetMainWndHandle()) return;
  MSG msg;
  if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

bool QueryHistoryDirectory(CString& dir) {
  // The variable first, as the user's environment may point it elsewhere
  // (tests do); a relative one is not taken.
  std::string base;
  const bool absolute = names::EnvironmentVariable("LOCALAPPDATA", base) && base.size() > 2 &&
                        ((base[1] == ':' && base[2] == '\\') || (base[0] == '\\' && base[1] == '\\'));
  if (!absolute && !names::LocalAppDataFolder(base)) return false;
  CString path = CString(base) + "\\Nomvane";
  // The folder under the user's own profile inherits its access: the user's.
  names::MakeDirectory(path);
  path += "\\history";
  names::MakeDirectory(path);
  const DWORD attributes = names::PathAttributes(path);
  // A link to elsewhere is not the user's own folder.
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return false;
  }
  dir = path;
  return true;
}

bool ReadOwnFile(const char* path, std::string& content) {
  HANDLE handle =
      names::OpenPath(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
  if (handle == INVALID_HANDLE_VALUE) return false;
  content.clear();
  char chunk[65536];
  DWORD got = 0;
  BOOL ok;
  while ((ok = ReadFile(handle, chunk, sizeof chunk, &got, nullptr)) && got > 0) content.append(chunk, got);
  CloseHandle(handle);
  return ok != FALSE;
}

bool ReadOwnFileEnds(const char* path, size_t headSize, size_t tailSize, std::string& head, std::string& tail,
                     uint64_t* fileSize) {
  HANDLE handle =
      names::OpenPath(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
  if (handle == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  bool ok = GetFileSizeEx(handle, &size) != FALSE;
  auto readAt = [&](uint64_t offset, size_t length, std::string& out) {
    out.resize(length);
    size_t got = 0;
    while (got < length) {
      OVERLAPPED at = {};
      at.Offset = static_cast<DWORD>(offset + got);
      at.OffsetHigh = static_cast<DWORD>((offset + got) >> 32);
      DWORD part = 0;
      if (!ReadFile(handle, &out[got], static_cast<DWORD>(length - got), &part, &at) || part == 0) break;
      got += part;
    }
    out.resize(got);
    return got == length;
  };
  tail.clear();
  const uint64_t whole = ok ? static_cast<uint64_t>(size.QuadPart) : 0;
  if (fileSize) *fileSize = whole;
  if (ok && whole <= headSize + tailSize) {
    ok = readAt(0, static_cast<size_t>(whole), head);
  } else if (ok) {
    ok = readAt(0, headSize, head) && readAt(whole - tailSize, tailSize, tail);
  }
  CloseHandle(handle);
  return ok;
}

bool RealDirectoryPath(const CString& dir, CString& real) {
  std::string full;
  if (!names::FullPathName(dir, full)) return false;
  // A drive's root keeps its separator; 表 and ソ keep their second byte.
  real = CString(full.c_str(), LengthWithoutEndSeparators(full.c_str(), static_cast<int>(full.size()), 3));
  return true;
}

CString DirectoryKey(const CString& dir) {
  std::string full;
  const std::string path = names::FullPathName(dir, full) ? full : dir.str();
  const int kept = LengthWithoutEndSeparators(path.c_str(), static_cast<int>(path.size()), 3);
  const std::string key(path, 0, static_cast<size_t>(kept));
  return CFile::NameKey(key.c_str());
}

int64_t NowMilliseconds() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const uint64_t ticks = (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  return static_cast<int64_t>(ticks / 10000 - 11644473600000ULL);
}

unsigned long CurrentProcessId() { return GetCurrentProcessId(); }

std::tm UtcTime(int64_t milliseconds) {
  const std::time_t seconds = static_cast<std::time_t>(milliseconds / 1000);
  std::tm utc{};
  gmtime_s(&utc, &seconds);
  return utc;
}
