#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "RecordFile.h"

namespace {

// Reserved a chunk at a time: blocks are allocated before they are mapped,
// so that a store into the mapping never meets a full disk.
constexpr uint64_t kChunk = uint64_t{256} * 1024;

}  // namespace

bool CRecordFile::Create(const char* path) {
  Close(false);
  const int fd = open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  m_handle = fd;
  m_used = m_reserved = 0;
  m_mapping = true;
  return true;
}

bool CRecordFile::Grow() {
  const int fd = static_cast<int>(m_handle);
  if (m_map) munmap(m_map, kChunk);
  m_map = nullptr;
  if (posix_fallocate(fd, static_cast<off_t>(m_reserved), static_cast<off_t>(kChunk)) != 0) return false;
  void* map = mmap(nullptr, kChunk, PROT_READ | PROT_WRITE, MAP_SHARED, fd, static_cast<off_t>(m_reserved));
  m_reserved += kChunk;
  if (map == MAP_FAILED) return false;
  m_map = static_cast<char*>(map);
  return true;
}

bool CRecordFile::Append(const void* data, size_t size) {
  if (m_handle == -1) return false;
  const char* bytes = static_cast<const char*>(data);
  while (m_mapping && size > 0) {
    if (m_used == m_reserved && !Grow()) {
      m_mapping = false;
      break;
    }
    const size_t room = static_cast<size_t>(m_reserved - m_used);
    const size_t part = size < room ? size : room;
    std::memcpy(m_map + (kChunk - room), bytes, part);
    m_used += part;
    bytes += part;
    size -= part;
  }
  while (size > 0) {
    const ssize_t written = pwrite(static_cast<int>(m_handle), bytes, size, static_cast<off_t>(m_used));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    m_used += static_cast<uint64_t>(written);
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool CRecordFile::Close(bool sync) {
  if (m_handle == -1) return false;
  const int fd = static_cast<int>(m_handle);
  if (m_map) munmap(m_map, kChunk);
  m_map = nullptr;
  // The zeros reserved behind the records go.
  bool ok = ftruncate(fd, static_cast<off_t>(m_used)) == 0;
  if (sync) ok = fsync(fd) == 0 && ok;
  close(fd);
  m_handle = -1;
  return ok;
}
