// File-system states that only Linux can make, made on purpose by the tests,
// natively and under Wine (whose programs here run on the same Linux file
// system: a test under Wine starts the Linux tools, as Wine starts Linux
// programs like Windows ones). Each needs root and a file system that has
// it; made() is false where it cannot be made, and the test says so.
#pragma once

#include <string>

// A Linux file flag on a file or a directory while the object lives:
// 'i', immutable: the file cannot be written or renamed, a directory's
// entries cannot be created, removed or renamed;
// 'a', append only: a directory's entries can be created but not removed
// or renamed.
class FileFlag {
 public:
  FileFlag(std::string path, char flag);
  ~FileFlag();
  FileFlag(const FileFlag&) = delete;
  FileFlag& operator=(const FileFlag&) = delete;
  bool made() const { return m_made; }

 private:
  std::string m_path;
  char m_flag;
  bool m_made = false;
};

// A FIFO (a named pipe of the file system) under `path` while the object
// lives, as another user could plant one in a shared directory.
class Fifo {
 public:
  explicit Fifo(std::string path);
  ~Fifo();
  Fifo(const Fifo&) = delete;
  Fifo& operator=(const Fifo&) = delete;
  bool made() const { return m_made; }

 private:
  std::string m_path;
  bool m_made = false;
};

// A tiny file system mounted on the empty directory `dir` while the object
// lives, with no room left: for any file (noFile), or for one more byte in
// a file (noByte; the bytes that fill it stand in the file "fill"). With
// `files`, noFile leaves room for that many files, which the test makes,
// and none more.
class FullDirectory {
 public:
  enum Room { noFile, noByte };
  FullDirectory(std::string dir, Room room, int files = 0);
  ~FullDirectory();
  FullDirectory(const FullDirectory&) = delete;
  FullDirectory& operator=(const FullDirectory&) = delete;
  bool made() const { return m_made; }

 private:
  std::string m_dir;
  bool m_made = false;
};

// The directory `dir`, with what it holds, mounted over itself read-only
// while the object lives: a read-only file system.
class ReadOnlyMount {
 public:
  explicit ReadOnlyMount(std::string dir);
  ~ReadOnlyMount();
  ReadOnlyMount(const ReadOnlyMount&) = delete;
  ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;
  bool made() const { return m_made; }

 private:
  std::string m_dir;
  bool m_made = false;
};
