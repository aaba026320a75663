#include "NameCalls.h"

#include <shlobj.h>

#include <cstdlib>
#include <cstring>

namespace names {

namespace {

UINT g_codePage = 0;

// Below this many UTF-16 units a path is taken in its plain form by every
// call (a folder's creation stops 12 short of MAX_PATH).
constexpr size_t kPlainPathLimit = MAX_PATH - 12;

bool StartsWith(const std::wstring& text, const wchar_t* prefix) { return text.compare(0, wcslen(prefix), prefix) == 0; }

// The wide call's answer of a text into a buffer, grown until it fits.
template <class Call>
bool GrowingText(Call call, std::wstring& text) {
  DWORD size = MAX_PATH + 1;
  // These calls return the length without the terminator when the text fits, but the room needed
  // with it when it does not, so only a length below size is a success. A path of 300 units
  // answers 301 to the first 261; the second try has 302, gets 300 and is cut to that. The tries
  // are bounded because the text may change between calls.
  for (int attempt = 0; attempt < 4; ++attempt) {
    text.assign(size, L'\0');
    const DWORD length = call(size, text.data());
    if (length == 0) return false;
    if (length < size) {
      text.resize(length);
      return true;
    }
    size = length + 1;
  }
  return false;
}

bool Narrow(const std::wstring& wide, std::string& text) {
  return FromWide(CodePage(), wide.data(), static_cast<int>(wide.size()), text);
}

}  // namespace

void UseCodePage(UINT codePage) { g_codePage = codePage; }
bool GoWide() { return g_codePage != 0; }
UINT CodePage() { return g_codePage != 0 ? g_codePage : CP_ACP; }

UINT CodePageOfEncoding(const std::string& encoding) {
  if (encoding == "utf-8") return CP_UTF8;
  // At most five digits are taken, so the number cannot overflow: "cp1252" gives 1252. A name of
  // another form falls back to the system code page, which the caller cannot tell from a match.
  if (encoding.size() > 2 && encoding.compare(0, 2, "cp") == 0 &&
      encoding.find_first_not_of("0123456789", 2) == std::string::npos && encoding.size() <= 7) {
    return static_cast<UINT>(std::strtoul(encoding.c_str() + 2, nullptr, 10));
  }
  return CP_ACP;
}

bool ToWide(UINT codePage, const char* text, int length, std::wstring& wide) {
  wide.clear();
  // MultiByteToWideChar fails on a length of 0, so an empty text is answered here as a success.
  if (length == 0) return true;
  const int size = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text, length, nullptr, 0);
  if (size <= 0) return false;
  wide.resize(static_cast<size_t>(size));
  return MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text, length, wide.data(), size) == size;
}

bool HoldsLoneSurrogate(const wchar_t* wide, int length) {
  for (int i = 0; i < length; ++i) {
    const wchar_t unit = wide[i];
    // A high unit followed by a low one is skipped as a pair: D83D DE00 passes, while DE00 alone,
    // or D83D at the end, is reported.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < length && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      return true;
    }
  }
  return false;
}

bool FromWide(UINT codePage, const wchar_t* wide, int length, std::string& text) {
  text.clear();
  if (length == 0) return true;
  // UTF-8 writes every character but half of a surrogate pair (judged
  // here: Windows XP knows no flag for it); another code page tells what
  // it could not write by its default character.
  const bool utf8 = codePage == CP_UTF8;
  BOOL usedDefault = FALSE;
  bool exact = !utf8 || !HoldsLoneSurrogate(wide, length);
  int size = 0;
  if (!utf8) {
    // The default-character flag may be asked for only outside UTF-8, where the call would fail
    // with it. Best-fit matches are turned off so that a lookalike letter does not count as exact.
    size = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide, length, nullptr, 0, nullptr, &usedDefault);
    exact = size > 0 && !usedDefault;
  }
  // An inexact text is still written, now with best-fit matches allowed, but the result is false:
  // a caller that needs the very name must not use the text then.
  const DWORD flags = exact && !utf8 ? WC_NO_BEST_FIT_CHARS : 0;
  size = WideCharToMultiByte(codePage, flags, wide, length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return false;
  text.resize(static_cast<size_t>(size));
  WideCharToMultiByte(codePage, flags, wide, length, text.data(), size, nullptr, nullptr);
  return exact;
}

bool NameTooLong(const std::wstring& name) {
  if (name.size() > 255) return true;
  // Wine says who it is through an export of its own.
  static const bool wine = GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
  // Under Wine the UTF-8 bytes count as well: 100 characters of three bytes each are only 100
  // units but 300 bytes, so too long.
  return wine && WideCharToMultiByte(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), nullptr, 0, nullptr,
                                     nullptr) > 255;
}

bool WidePath(const char* path, std::wstring& wide) {
  if (!ToWide(CodePage(), path, static_cast<int>(std::strlen(path)), wide)) {
    // Replaces the conversion's own error, so that callers reading GetLastError see a bad name, as
    // from a failed file call.
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  if (wide.size() < kPlainPathLimit || StartsWith(wide, L"\\\\?\\") || StartsWith(wide, L"\\\\.\\")) return true;
  // The prefix takes the path as it stands: it is made full first, which
  // also drops what the plain form drops (a last part's trailing dots and
  // blanks, "." and ".." parts), so that a long path names what a short
  // one would.
  std::wstring full;
  const std::wstring given = wide;
  if (!GrowingText([&given](DWORD size, wchar_t* out) { return GetFullPathNameW(given.c_str(), size, out, nullptr); },
                   full)) {
    // The path stays in its plain form, and the call it is meant for reports what is wrong with
    // it.
    return true;
  }
  // \\server\share becomes \\?\UNC\server\share, its two leading backslashes dropped; C:\dir
  // becomes \\?\C:\dir.
  wide = StartsWith(full, L"\\\\") ? L"\\\\?\\UNC\\" + full.substr(2) : L"\\\\?\\" + full;
  return true;
}

HANDLE OpenPath(const char* path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
  if (!GoWide()) return CreateFileA(path, access, share, nullptr, disposition, flags, nullptr);
  std::wstring wide;
  if (!WidePath(path, wide)) return INVALID_HANDLE_VALUE;
  return CreateFileW(wide.c_str(), access, share, nullptr, disposition, flags, nullptr);
}

BOOL MovePath(const char* oldPath, const char* newPath) {
  if (!GoWide()) return MoveFileA(oldPath, newPath);
  std::wstring from, to;
  // Both names are converted before anything moves. MoveFile does not replace an existing file, so
  // a taken target makes the call fail.
  if (!WidePath(oldPath, from) || !WidePath(newPath, to)) return FALSE;
  return MoveFileW(from.c_str(), to.c_str());
}

BOOL DeletePath(const char* path) {
  if (!GoWide()) return DeleteFileA(path);
  std::wstring wide;
  return WidePath(path, wide) && DeleteFileW(wide.c_str());
}

DWORD PathAttributes(const char* path) {
  if (!GoWide()) return GetFileAttributesA(path);
  std::wstring wide;
  return WidePath(path, wide) ? GetFileAttributesW(wide.c_str()) : INVALID_FILE_ATTRIBUTES;
}

BOOL MakeDirectory(const char* path) {
  if (!GoWide()) return CreateDirectoryA(path, nullptr);
  std::wstring wide;
  return WidePath(path, wide) && CreateDirectoryW(wide.c_str(), nullptr);
}

// Uses the wide search in either mode, so callers handle one data type and narrow the found names
// themselves. The caller closes the handle with FindClose.
HANDLE FindFirst(const char* pattern, WIN32_FIND_DATAW& data) {
  std::wstring wide;
  if (GoWide()) {
    if (!WidePath(pattern, wide)) return INVALID_HANDLE_VALUE;
  } else {
    // Read as the narrow call reads it, into as much room as it has: a
    // path of more than MAX_PATH characters is refused alike.
    wchar_t text[MAX_PATH + 1];
    const int length = MultiByteToWideChar(CP_ACP, 0, pattern, -1, text, MAX_PATH + 1);
    if (length <= 0) {
      SetLastError(ERROR_FILENAME_EXCED_RANGE);
      return INVALID_HANDLE_VALUE;
    }
    wide = text;
  }
  return FindFirstFileW(wide.c_str(), &data);
}

bool FullPathName(const char* path, std::string& full) {
  if (!GoWide()) {
    char text[MAX_PATH * 2];
    const DWORD length = GetFullPathNameA(path, sizeof text, text, nullptr);
    if (length == 0 || length >= sizeof text) return false;
    full.assign(text, length);
    return true;
  }
  std::wstring wide, made;
  if (!ToWide(CodePage(), path, static_cast<int>(std::strlen(path)), wide)) return false;
  return GrowingText([&wide](DWORD size, wchar_t* out) { return GetFullPathNameW(wide.c_str(), size, out, nullptr); },
                     made) &&
         Narrow(made, full);
}

// The system ends this path with a backslash, and callers append a file name to it directly.
bool TempPath(std::string& path) {
  if (!GoWide()) {
    char text[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof text, text);
    if (length == 0 || length >= sizeof text) return false;
    path.assign(text, length);
    return true;
  }
  std::wstring wide;
  return GrowingText([](DWORD size, wchar_t* out) { return GetTempPathW(size, out); }, wide) && Narrow(wide, path);
}

bool CurrentDirectory(std::string& path) {
  if (!GoWide()) {
    char text[MAX_PATH];
    const DWORD length = GetCurrentDirectoryA(sizeof text, text);
    if (length == 0 || length >= sizeof text) return false;
    path.assign(text, length);
    return true;
  }
  std::wstring wide;
  return GrowingText([](DWORD size, wchar_t* out) { return GetCurrentDirectoryW(size, out); }, wide) &&
         Narrow(wide, path);
}

bool EnvironmentVariable(const char* name, std::string& value) {
  if (!GoWide()) {
    char text[MAX_PATH];
    const DWORD length = GetEnvironmentVariableA(name, text, sizeof text);
    if (length == 0 || length >= sizeof text) return false;
    value.assign(text, length);
    return true;
  }
  std::wstring wideName, wide;
  // The variable's name is read by the system code page whatever page is chosen; only its value
  // follows the chosen one. An empty variable gives length 0 and so counts as unset.
  if (!ToWide(CP_ACP, name, static_cast<int>(std::strlen(name)), wideName)) return false;
  return GrowingText(
             [&wideName](DWORD size, wchar_t* out) { return GetEnvironmentVariableW(wideName.c_str(), out, size); },
             wide) &&
         Narrow(wide, value);
}

bool LocalAppDataFolder(std::string& path) {
  if (!GoWide()) {
    char text[MAX_PATH];
    if (SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, text) != S_OK) return false;
    path = text;
    return true;
  }
  // SHGetFolderPath takes no size and expects MAX_PATH units of room, so there is nothing to grow
  // here.
  wchar_t text[MAX_PATH];
  return SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, text) == S_OK &&
         Narrow(text, path);
}

}  // namespace names
