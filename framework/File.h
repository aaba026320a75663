// Files: the entry lookup, the creatability probe, removal and rename.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What tells one state of a file from another: which file it is on its
// volume, when it was made, its size and its last write. Two reads of the
// same path that give equal states saw the same file, unchanged as far as
// the system tells.
struct CFileState {
  uint64_t volume = 0;
  uint64_t index = 0;
  uint64_t size = 0;
  uint64_t modified = 0;
  // When the file was made (POSIX: statx's birth time in nanoseconds;
  // Windows: the creation time), 0 where the file system records none.
  // Windows' creation time equal to the last write is taken for none: Wine
  // gives the last write in its place.
  uint64_t born = 0;
  bool directory = false;

  friend bool operator==(const CFileState& a, const CFileState& b) {
    return a.volume == b.volume && a.index == b.index && a.size == b.size && a.modified == b.modified &&
           a.born == b.born && a.directory == b.directory;
  }
  friend bool operator!=(const CFileState& a, const CFileState& b) { return !(a == b); }
};

// The last write of a state as whole seconds since 1970-01-01 00:00:00 UTC
// (a time before it negative), whatever the platform's own unit.
int64_t ModifiedSeconds(const CFileState& state);

// Whether `now` is the very file that was `recorded`, written to since or
// not. A file number alone does not tell: ext4 and tmpfs give a removed
// file's number to the next file made. Where both states know when the
// file was made, its number and that time; elsewhere its number, size and
// last write, which no write leaves alone, so a file written to since is
// taken for another one there. A folder, where no birth time is known, by
// its number alone.
inline bool IsSameFileSince(const CFileState& recorded, const CFileState& now) {
  if (now.index != recorded.index || now.directory != recorded.directory) return false;
  if (recorded.born != 0 && now.born != 0) return now.born == recorded.born;
  // A folder's size and last write change with every rename inside it (an
  // undo of its contents among them): its number tells.
  if (recorded.directory) return true;
  return now.size == recorded.size && now.modified == recorded.modified;
}

// While one lives (a pass holds one), the volume serial number in the
// states of files (CFile::GetState, a text file's state) is asked once per
// folder instead of on every call: on Windows asking reaches the volume's
// driver, under Wine another process. Scopes nest; each remembers what was
// asked while it lived. On POSIX a state's device costs nothing extra, and
// the scope does nothing.
class CVolumeScope {
 public:
  CVolumeScope();
  ~CVolumeScope();
  CVolumeScope(const CVolumeScope&) = delete;
  CVolumeScope& operator=(const CVolumeScope&) = delete;

  // What the innermost living scope remembers, for the platform's file
  // code; null when none lives (and always on POSIX).
  static void* Innermost();

 private:
  // The platform's store of what a scope remembers.
  static void* NewCache();
  static void DeleteCache(void* cache);

  void* m_cache = nullptr;
  CVolumeScope* m_outer = nullptr;
};

class CFile {
 public:
  CFile() = default;
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;
  ~CFile() { Close(); }

  // Creates an empty file for reading, unshared. Never opens, truncates or
  // replaces an existing entry: fails when anything is there. Fails too
  // where the system would store the file under another name than the
  // path's (Windows: a trailing dot or blank, a lone lead byte; under Wine
  // also a name cut to fit the Linux file system).
  bool CreateNew(const char* path);
  void Close();
  bool IsOpen() const { return m_handle != -1; }
  // Whether what is open is a file on a disk. Windows opens a reserved
  // device name (NUL, CON, COM1, also with an extension) as the device.
  bool IsDiskFile() const;

  // The creatability probe: an empty file is created under the path (as
  // CreateNew does: never over an entry) and removed again. created: it
  // was, and is gone; notCreated: no file can be created there now;
  // notAFile: Windows opened a device under the name (NUL, CON, ...), which
  // is left as it is. A removal that fails raises CFileException, and the
  // file stays. Nothing of the probe outlives a kill of the process:
  // Windows deletes the file when the process's handle goes, however it
  // goes; on POSIX the probe is written down (in the user's own place,
  // before the name exists) and RemoveLeftOverProbes removes it while it is
  // still the empty file the probe made.
  enum class Probe { created, notCreated, notAFile };
  static Probe ProbeNew(const char* path);
  // Removes the files of probes whose processes ended in their middle
  // (POSIX; nothing on Windows). Every pass, dry run and undo starts so.
  static void RemoveLeftOverProbes();

  // True when a first-find of the path yields an entry, file or directory.
  // Wildcards in the path match as patterns.
  static bool GetStatus(const char* path);

  // Both raise CFileException with the system's error code and no file name.
  static void Remove(const char* path);
  // Never replaces an existing entry under the new path.
  static void Rename(const char* oldPath, const char* newPath);
  // The same rename, telling a refusal instead of raising it: false with
  // the system's error code in `error`, which RaiseFileError raises as
  // Rename would have.
  static bool TryRename(const char* oldPath, const char* newPath, long& error);
  [[noreturn]] static void RaiseFileError(long error);
  // True where a rename to `newPath` could be made although the probe would
  // find the name taken or no file creatable under it, or where the system
  // would store the file under another name than the one asked for: the
  // probe must answer before the rename is tried. Judged on the names
  // alone: POSIX, the names CreateNew refuses for their form; Windows also
  // the old name itself in other letter case, a trailing dot or blank, a
  // lone lead byte at the end, bytes the code page cannot read, a name too
  // long for Wine's Linux file system, a path too long for the creation, a
  // reserved device name, and a '~' (a short name may name the file itself).
  static bool ProbeMustComeFirst(const char* oldPath, const char* newPath);
  // A removal that raises nothing, for the program's own files.
  static bool TryRemove(const char* path);

  // True when both paths name the same existing file.
  static bool IsSameFile(const char* a, const char* b);

  // A key that is equal for two paths when the file system takes them for
  // the same name: the bytes themselves on POSIX; on Windows the path
  // without regard to letter case, either slash a separator.
  static std::string NameKey(const char* path);

  // True when CreateNew refuses the path for its form alone, whatever the
  // disk holds: wildcards in the last part, and on POSIX a line end
  // anywhere, on Windows the other characters no Windows name holds.
  static bool RefusesNewName(const char* path);

  // The state of the entry under the path itself (a symbolic link is not
  // followed); false when there is none or it cannot be asked.
  static bool GetState(const char* path, CFileState& state);

 private:
  intptr_t m_handle = -1;
};
