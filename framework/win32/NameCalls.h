// How the framework's narrow names and paths meet the system on Windows:
// the one place that knows their character set.
//
// By default the names are the system code page's and go through the ANSI
// calls, exactly as the window is made: a name that the code page cannot
// write is seen as a likeness, and a path ends at MAX_PATH. A front end
// may choose a code page of its own for every name and path of the process
// (ChooseNameCharset: the command line's UTF-8, or 932 on any system);
// then each path is converted from it and handed to the wide calls, a long
// one as a \\?\ path, and the wide listing's names come back in it.
#pragma once

#include <windows.h>

#include <string>

namespace names {

// Whether a UTF-16 text holds half of a surrogate pair alone, which UTF-8
// cannot write (the conversion puts U+FFFD in its place).
bool HoldsLoneSurrogate(const wchar_t* wide, int length);

// The chosen code page (CP_UTF8 or 932), or 0 for the ANSI calls.
void UseCodePage(UINT codePage);
bool GoWide();
// The names' code page: the chosen one, or CP_ACP.
UINT CodePage();
// The code page that a history's name of a character set stands for
// ("cp932", "utf-8", "cpNNNN"; "auto" and "bytes" the system's).
UINT CodePageOfEncoding(const std::string& encoding);

// A text of `codePage` as UTF-16, strictly: false when some bytes are no
// character of it.
bool ToWide(UINT codePage, const char* text, int length, std::wstring& wide);
// UTF-16 as a text of `codePage`, strictly: false when some character has
// no form there (for UTF-8, a lone surrogate); `text` then holds the
// system's likeness of it (a best-fit letter, "?" or U+FFFD).
bool FromWide(UINT codePage, const wchar_t* wide, int length, std::string& text);

// Whether a file system here holds no name this long: Windows none of more
// than 255 UTF-16 units; Wine, over Linux, none whose UTF-8 passes 255
// bytes (its calls then answer "not found").
bool NameTooLong(const std::wstring& name);

// A path in the names' code page as the wide calls take it: made full and
// given the \\?\ prefix when it is too long for the plain form. False
// (ERROR_INVALID_NAME set) when it is no text of the code page.
bool WidePath(const char* path, std::wstring& wide);

// The calls of the same names, by the chosen route.
HANDLE OpenPath(const char* path, DWORD access, DWORD share, DWORD disposition, DWORD flags);
BOOL MovePath(const char* oldPath, const char* newPath);
BOOL DeletePath(const char* path);
DWORD PathAttributes(const char* path);
BOOL MakeDirectory(const char* path);
// The first entry that a pattern yields, from the wide listing.
HANDLE FindFirst(const char* pattern, WIN32_FIND_DATAW& data);

// Texts the system gives, in the names' code page: false when there is
// none or it has no form there.
bool FullPathName(const char* path, std::string& full);
bool TempPath(std::string& path);
bool CurrentDirectory(std::string& path);
bool EnvironmentVariable(const char* name, std::string& value);
bool LocalAppDataFolder(std::string& path);

}  // namespace names
