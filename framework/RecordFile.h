// A file written record by record, where every record is handed to the
// system (one write) as it is appended, so that a process killed afterwards
// loses none of them, and the whole file is synced to the disk at its end.
#pragma once

#include <cstddef>
#include <cstdint>

class CRecordFile {
 public:
  CRecordFile() = default;
  CRecordFile(const CRecordFile&) = delete;
  CRecordFile& operator=(const CRecordFile&) = delete;
  // Closes without syncing: a pass that a file error ended keeps what it
  // recorded.
  ~CRecordFile() { Close(false); }

  // Creates a new file, readable and writable by its owner only; never
  // opens an existing entry (POSIX: nor a symbolic link).
  bool Create(const char* path);
  bool IsOpen() const { return m_handle != -1; }
  // False when the record could not be written whole (a full disk); the
  // next record is written over what was written of it, and the file ends
  // after the last whole record when it is closed.
  bool Append(const void* data, size_t size);
  // Rewrites bytes already written, in place: it needs no new space.
  bool WriteAt(uint64_t offset, const void* data, size_t size);
  // Syncs the records to the disk and closes; false when the sync failed.
  bool Finish() { return Close(true); }
  // Closes, the records written whole but left to SyncFileSystem.
  bool CloseUnsynced() { return Close(false); }

  // Whether SyncFileSystem syncs every file of a file system at once
  // (POSIX syncfs); where it cannot, each file is synced by its Finish.
  static const bool kSyncsFileSystem;
  // Syncs what was written to the file system that holds `dir`.
  static bool SyncFileSystem(const char* dir);

 private:
  bool Close(bool sync);

  intptr_t m_handle = -1;
  uint64_t m_used = 0;  // bytes written
};
