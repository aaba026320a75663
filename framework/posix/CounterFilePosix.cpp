/*
 * Keeps one number as decimal text in a file that stays exclusively locked from Open to Close, so
 * a Read and the Write that follows it are one step to others who open it this way. Read and Write
 * work at offset 0 and fail when nothing is open.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "CounterFile.h"

bool CCounterFile::Open(const char* path) {
  Close();
  const int fd = open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  struct stat st;
  int locked = -1;
  // `locked` stays -1 for anything but a regular file of the user's, so such a file is closed
  // below without waiting for a lock.
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid()) {
    while ((locked = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
  }
  if (locked != 0) {
    close(fd);
    return false;
  }
  m_handle = fd;
  return true;
}

bool CCounterFile::Read(uint64_t& value) const {
  if (m_handle == -1) return false;
  char text[32];
  const ssize_t got = pread(static_cast<int>(m_handle), text, sizeof text - 1, 0);
  if (got <= 0) return false;
  text[got] = '\0';
  unsigned long long number = 0;
  int used = 0;
  // "42\n" gives `used` 3 and `got` 3; "42x" stops at 2 and is refused.
  if (std::sscanf(text, "%20llu\n%n", &number, &used) != 1 || used != got) return false;
  value = number;
  return true;
}

bool CCounterFile::Write(uint64_t value) {
  if (m_handle == -1) return false;
  char text[32];
  const int length = std::snprintf(text, sizeof text, "%llu\n", static_cast<unsigned long long>(value));
  const int fd = static_cast<int>(m_handle);
  // Writing 7 over "1000\n" leaves "7\n00\n" until the cut to 2 bytes, and Read would refuse that.
  if (pwrite(fd, text, static_cast<size_t>(length), 0) == length && ftruncate(fd, length) == 0) return true;
  // Holding no number (which needs no room) rather than an old one.
  (void)ftruncate(fd, 0);
  return false;
}

void CCounterFile::Close() {
  if (m_handle != -1) close(static_cast<int>(m_handle));  // closing lets go of the lock
  m_handle = -1;
}
