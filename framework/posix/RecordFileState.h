// What a CRecordFile keeps on POSIX beside its handle and size: the file is
// mapped into memory in reserved chunks, so that a record costs a copy and
// no system call.
#pragma once

#include <cstdint>

struct CRecordFilePlatformState {
  uint64_t m_reserved = 0;  // bytes the file holds: records and zeros
  char* m_map = nullptr;    // the chunk that ends at m_reserved
  bool m_mapping = true;    // false once reserving failed; records are written then
};
