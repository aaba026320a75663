#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TextFile.h"

std::FILE* OpenTextStream(const char* path, bool append) {
  const int flags = (append ? O_WRONLY | O_APPEND : O_RDONLY) | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
  const int fd = open(path, flags, 0600);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
    close(fd);
    return nullptr;
  }
  std::FILE* stream = fdopen(fd, append ? "a" : "r");
  if (!stream) close(fd);
  return stream;
}
