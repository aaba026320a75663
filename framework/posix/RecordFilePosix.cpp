/*
 * Writes a record file with pwrite at explicit offsets. m_used counts the bytes of the appends
 * that succeeded: Append writes there and moves it on only after the whole record is written,
 * WriteAt changes bytes below it, and Close cuts the file back to it.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "RecordFile.h"

namespace {

bool WriteWhole(int fd, const char* bytes, size_t size, uint64_t offset) {
  while (size > 0) {
    const ssize_t part = pwrite(fd, bytes, size, static_cast<off_t>(offset));
    // An interrupted call wrote nothing, so the same bytes are tried again.
    if (part < 0 && errno == EINTR) continue;
    if (part <= 0) return false;
    offset += static_cast<uint64_t>(part);
    bytes += part;
    size -= static_cast<size_t>(part);
  }
  return true;
}

}  // namespace

bool CRecordFile::Create(const char* path) {
  Close(false);
  // O_EXCL makes a name already taken, even by a symbolic link, a failure, so no existing file is
  // overwritten.
  const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  m_handle = fd;
  m_used = 0;
  return true;
}

bool CRecordFile::Append(const void* data, size_t size) {
  if (m_handle == -1 || !WriteWhole(static_cast<int>(m_handle), static_cast<const char*>(data), size, m_used)) {
    return false;
  }
  m_used += size;
  return true;
}

bool CRecordFile::WriteAt(uint64_t offset, const void* data, size_t size) {
  if (m_handle == -1 || offset + size > m_used) return false;
  return WriteWhole(static_cast<int>(m_handle), static_cast<const char*>(data), size, offset);
}

bool CRecordFile::Close(bool sync) {
  if (m_handle == -1) return false;
  const int fd = static_cast<int>(m_handle);
  // What a failed append wrote of its record goes.
  bool ok = ftruncate(fd, static_cast<off_t>(m_used)) == 0;
  // The fsync stands first, so it runs even when the truncation failed.
  if (sync) ok = fsync(fd) == 0 && ok;
  close(fd);
  m_handle = -1;
  return ok;
}

const bool CRecordFile::kSyncsFileSystem = true;

bool CRecordFile::SyncFileSystem(const char* dir) {
  const int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // Flushes the whole file system that holds `dir`, not the directory alone.
  const bool synced = syncfs(fd) == 0;
  close(fd);
  return synced;
}
