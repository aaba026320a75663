#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "FilePosixAt.h"
#include "TextFile.h"

namespace {

uint64_t Nanoseconds(const struct statx_timestamp& time) {
  return static_cast<uint64_t>(time.tv_sec) * 1000000000u + time.tv_nsec;
}

}  // namespace

bool StatxState(int dir, const char* path, int flags, CFileState& state, bool* regular, uid_t* owner) {
  struct statx st;
  if (statx(dir, path, flags | AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &st) != 0) return false;
  state = CFileState();
  state.volume = makedev(st.stx_dev_major, st.stx_dev_minor);
  state.index = st.stx_ino;
  state.size = st.stx_size;
  state.modified = Nanoseconds(st.stx_mtime);
  // Asked for, and given only where the file system keeps it.
  if ((st.stx_mask & STATX_BTIME) != 0) state.born = Nanoseconds(st.stx_btime);
  state.directory = S_ISDIR(st.stx_mode);
  if (regular) *regular = S_ISREG(st.stx_mode);
  if (owner) *owner = st.stx_uid;
  return true;
}

std::FILE* OpenTextStream(const char* path, bool append, CFileState& opened) {
  static const uid_t user = geteuid();
  // Opened without blocking, so that a FIFO planted under the path in a
  // shared directory cannot hold the open; refused below as no regular file.
  // On a regular file the flag changes nothing and stays.
  const int flags = (append ? O_WRONLY | O_APPEND : O_RDONLY) | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
  const int fd = open(path, flags, 0600);
  if (fd < 0) return nullptr;
  bool regular = false;
  uid_t owner = 0;
  if (!StatxState(fd, "", AT_EMPTY_PATH, opened, &regular, &owner) || !regular || owner != user) {
    close(fd);
    return nullptr;
  }
  std::FILE* stream = fdopen(fd, append ? "a" : "r");
  if (!stream) {
    close(fd);
    return nullptr;
  }
  if (append) std::setvbuf(stream, nullptr, _IONBF, 0);
  return stream;
}

bool StreamState(std::FILE* stream, CFileState& state) { return StatxState(fileno(stream), "", AT_EMPTY_PATH, state); }

bool StreamStateOnVolume(std::FILE* stream, uint64_t, CFileState& state) { return StreamState(stream, state); }

int64_t ModifiedSeconds(const CFileState& state) {
  // Nanoseconds, wrapped round for a time before 1970.
  const auto nanoseconds = static_cast<int64_t>(state.modified);
  const int64_t seconds = nanoseconds / 1000000000;
  return nanoseconds % 1000000000 < 0 ? seconds - 1 : seconds;
}

bool CFile::GetState(const char* path, CFileState& state) { return StatxState(AT_FDCWD, path, 0, state); }
