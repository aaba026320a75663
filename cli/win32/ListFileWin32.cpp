/*
 * Loads a whole list, from a named file or from standard input, into the caller's string. Both
 * entry points empty the string first and share one read loop; null means success, anything else
 * is a reason marked for translation.
 */
#include <windows.h>

#include "ListFile.h"
#include "Messages.h"
#include "NameCalls.h"

namespace {

const char* Reason(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return TrNoop("it does not exist");
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return TrNoop("permission denied");
    default:
      break;
  }
  return TrNoop("an error of the file system");
}

// To the end: a pipe whose writer has gone ends so.
const char* ReadAll(HANDLE handle, std::string& text) {
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(handle, buffer, sizeof buffer, &got, nullptr)) {
      const DWORD error = GetLastError();
      // Bytes appended before a failure stay in `text`, so a reason can come with partial content.
      return error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF ? nullptr : Reason(error);
    }
    if (got == 0) return nullptr;
    text.append(buffer, got);
  }
}

}  // namespace

const char* ReadListFile(const std::string& path, std::string& text) {
  text.clear();
  // Asked before opening: Windows refuses to open a folder as a plain file with
  // ERROR_ACCESS_DENIED, which would read as "permission denied". A failed lookup falls through,
  // and the open supplies the reason.
  const DWORD attributes = names::PathAttributes(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return TrNoop("it is a folder");
  }
  const HANDLE file = names::OpenPath(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
  if (file == INVALID_HANDLE_VALUE) return Reason(GetLastError());
  const char* why = ReadAll(file, text);
  CloseHandle(file);
  return why;
}

const char* ReadStandardInput(std::string& text) {
  text.clear();
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  // A process without standard input gets an empty list, not an error.
  if (input == nullptr || input == INVALID_HANDLE_VALUE) return nullptr;
  return ReadAll(input, text);
}
