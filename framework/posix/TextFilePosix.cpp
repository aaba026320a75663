#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FilePosixAt.h"
#include "TextFile.h"

CFileState StateOfStat(const struct stat& st) {
  CFileState state;
  state.volume = static_cast<uint64_t>(st.st_dev);
  state.index = static_cast<uint64_t>(st.st_ino);
  state.size = static_cast<uint64_t>(st.st_size);
  state.modified = static_cast<uint64_t>(st.st_mtim.tv_sec) * 1000000000u + static_cast<uint64_t>(st.st_mtim.tv_nsec);
  return state;
}

std::FILE* OpenTextStream(const char* path, bool append, CFileState& opened) {
  static const uid_t user = geteuid();
  // Opened without blocking, so that a FIFO planted under the path in a
  // shared directory cannot hold the open; refused below as no regular file.
  // On a regular file the flag changes nothing and stays.
  const int flags = (append ? O_WRONLY | O_APPEND : O_RDONLY) | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
  const int fd = open(path, flags, 0600);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != user) {
    close(fd);
    return nullptr;
  }
  std::FILE* stream = fdopen(fd, append ? "a" : "r");
  if (!stream) {
    close(fd);
    return nullptr;
  }
  if (append) std::setvbuf(stream, nullptr, _IONBF, 0);
  opened = StateOfStat(st);
  return stream;
}

bool StreamState(std::FILE* stream, CFileState& state) {
  struct stat st;
  if (fstat(fileno(stream), &st) != 0) return false;
  state = StateOfStat(st);
  return true;
}

bool StreamStateOnVolume(std::FILE* stream, uint64_t, CFileState& state) { return StreamState(stream, state); }

bool CFile::GetState(const char* path, CFileState& state) {
  struct stat st;
  if (lstat(path, &st) != 0) return false;
  state = StateOfStat(st);
  return true;
}
