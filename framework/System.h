// The system's temporary and current directories, the narrow point at which
// the engine reaches the window system (the one-message pump), and the
// process's own facts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

#include "CString.h"

// Both answer as GetTempPathA and GetCurrentDirectoryA do: the length of the
// text written, 0 on failure, or the size needed when it does not fit.
// The temporary directory ends in a separator; the current directory has
// none at its end except at a root.
unsigned QueryTempPath(char* buffer, unsigned size);
unsigned QueryCurrentDirectory(char* buffer, unsigned size);

// Removes, translates and dispatches one waiting message of the thread's
// windows, if any; returns at once otherwise, and when the application has
// no main window.
void PumpOneWindowMessage();

// The directory of the user's rename history, created owner-only when
// missing. Windows: the local application data folder (%LOCALAPPDATA% when
// it names an absolute path, else the system's), "Nomvane\history";
// POSIX: $XDG_STATE_HOME/nomvane/history, else ~/.local/state/nomvane/history,
// refused when it is no directory owned by the user. False when there is no
// such place.
bool QueryHistoryDirectory(CString& dir);
// A whole file that is the user's own (POSIX: a regular file owned by the
// user, not reached through a symbolic link).
bool ReadOwnFile(const char* path, std::string& content);
// The same file's first `headSize` bytes and its last `tailSize` ones; a
// file no longer than both comes whole in `head`, and `tail` is empty.
// `fileSize`, when given, gets the file's whole size in bytes.
bool ReadOwnFileEnds(const char* path, size_t headSize, size_t tailSize, std::string& head, std::string& tail,
                     uint64_t* fileSize = nullptr);
// A directory's real absolute path (POSIX: without symbolic links;
// Windows: the full path), as the system spells it, with no separator at
// its end but at a root. False when it cannot be told.
bool RealDirectoryPath(const CString& dir, CString& real);
// A directory's full path as a key that two spellings of one directory
// share (POSIX: the real path; Windows: the full path in capitals), with no
// separator at its end but at a root.
CString DirectoryKey(const CString& dir);
// Milliseconds since 1970 (UTC), and this process's id.
int64_t NowMilliseconds();
// The calendar time in UTC of a time in milliseconds since 1970.
std::tm UtcTime(int64_t milliseconds);
unsigned long CurrentProcessId();
