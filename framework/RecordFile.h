// A file written record by record, where every record is handed to the
// system as it is appended, so that a process killed afterwards loses none
// of them, and the whole file is synced to the disk at its end. POSIX maps
// the file into memory in reserved chunks, so that a record costs a copy
// and no system call; Windows writes each record. What only one of them
// keeps is in its RecordFileState.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "RecordFileState.h"

class CRecordFile : private CRecordFilePlatformState {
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
  bool Append(const void* data, size_t size);
  // Syncs the records to the disk and closes; false when the sync failed.
  bool Finish() { return Close(true); }

 private:
  bool Close(bool sync);
  bool Grow();

  intptr_t m_handle = -1;
  uint64_t m_used = 0;  // bytes of records
};
