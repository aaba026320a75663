// Real directories for tests: made fresh for each test and removed after it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Platform.h"

// A new, empty directory under the system's temporary directory; removed
// with everything in it when the object goes.
class TestDir {
 public:
  TestDir();
  ~TestDir();
  TestDir(const TestDir&) = delete;
  TestDir& operator=(const TestDir&) = delete;

  const std::string& path() const { return m_path; }
  std::string operator/(const std::string& name) const { return m_path + kPathSeparator + name; }

 private:
  std::string m_path;
};

// Byte names as the platform's narrow API sees them.
void MakeFile(const std::string& path, const std::string& content = "");
// A file whose name is given in UTF-8, made through the wide API on
// Windows (so that it may hold characters no code page has), as bytes on
// POSIX; `dir` is a narrow path.
void MakeFileNamedInUtf8(const std::string& dir, const std::string& utf8Name, const std::string& content = "");
// The names in a directory in UTF-8, from the wide listing on Windows.
std::vector<std::string> ListNamesInUtf8(const std::string& dir);
void MakeDirectory(const std::string& path);
bool Exists(const std::string& path);
bool IsDirectory(const std::string& path);
// A symbolic link (Windows: a reparse point, as Wine shows a Linux link).
bool IsLink(const std::string& path);
std::string ReadWholeFile(const std::string& path);
// The names in a directory, without "." and "..", sorted bytewise.
std::vector<std::string> ListNames(const std::string& dir);
// Replaces the file under `path` by a new one (another identity) holding
// `content`: written beside it, then renamed over it, as editors save.
void ReplaceWithNewFile(const std::string& path, const std::string& content);
// Moves the file's (or folder's) last-write time by `seconds`: an in-place edit that a
// later tick of the clock would stamp.
void ShiftModifiedTime(const std::string& path, int seconds);
// Sets the file's last-write time to `seconds` since 1970-01-01 UTC.
void SetModifiedTime(const std::string& path, int64_t seconds);
// Marks a file hidden (Windows attribute; POSIX names are hidden by a dot).
void MakeHidden(const std::string& path);
// Makes a file read-only (Windows attribute; POSIX: no one's write bit).
void MakeReadOnly(const std::string& path);

// Points the process's temporary directory at `dir` (TMPDIR, or TMP and TEMP).
void SetTempDirectory(const std::string& dir);
// Puts the process's temporary directory and state directory (the
// history's, SetStateDirectory) back as they were when the object was
// made, so that the next test of the process makes its directories where
// it should and never shares this one's history.
class TempDirectoryRestored {
 public:
  TempDirectoryRestored();
  ~TempDirectoryRestored();
  TempDirectoryRestored(const TempDirectoryRestored&) = delete;
  TempDirectoryRestored& operator=(const TempDirectoryRestored&) = delete;

 private:
  std::vector<std::pair<std::string, std::string>> m_saved;  // variable, value ("\x01" for unset)
};
void ChangeDirectory(const std::string& dir);
// Points the user's state directory, which holds the rename history, at
// `dir` (XDG_STATE_HOME; Windows: LOCALAPPDATA).
bool SetStateDirectory(const std::string& dir);
// Sets (or with an empty value removes) a variable of this process's
// environment, which the programs it starts inherit.
void SetEnvironment(const std::string& name, const std::string& value);
std::string CurrentDirectory();
// A root directory that the temporary directory can be set to and that the
// process can make current.
std::string RootDirectory();

// Holds a file so that it cannot be renamed or removed (Windows: open
// without delete sharing; Linux: the immutable flag); held() is false where
// the platform does not allow it.
class FileHold {
 public:
  explicit FileHold(const std::string& path);
  ~FileHold();
  FileHold(const FileHold&) = delete;
  FileHold& operator=(const FileHold&) = delete;
  bool held() const { return m_handle != -1; }

 private:
  intptr_t m_handle = -1;  // the open file: a descriptor (POSIX) or a HANDLE
};

// A symbolic link; false where the platform's tests cannot make one.
bool MakeSymlink(const std::string& target, const std::string& link);
