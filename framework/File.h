// Files: the entry lookup, the creatability probe, removal and rename.
#pragma once

#include <cstdint>

class CFile {
 public:
  CFile() = default;
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;
  ~CFile() { Close(); }

  // Creates an empty file for reading, unshared. Never opens, truncates or
  // replaces an existing entry: fails when anything is there.
  bool CreateNew(const char* path);
  void Close();

  // True when a first-find of the path yields an entry, file or directory.
  // Wildcards in the path match as patterns.
  static bool GetStatus(const char* path);

  // Both raise CFileException with the system's error code and no file name.
  static void Remove(const char* path);
  // Never replaces an existing entry under the new path.
  static void Rename(const char* oldPath, const char* newPath);

  // True when both paths name the same existing file.
  static bool IsSameFile(const char* a, const char* b);

 private:
  intptr_t m_handle = -1;
};
