/*
 * Answers what the program asks of a POSIX system: directories, the user's own files, the time and
 * the process id. The functions keep no state between calls and report failure through their
 * results. The file readers open first and then check the descriptor, so the file checked is the
 * one read even if the path is replaced meanwhile.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Mbcs.h"
#include "System.h"

namespace {

unsigned CopyOut(const std::string& text, char* buffer, unsigned size) {
  // For "/tmp/", 5 bytes, a buffer of 6 is filled and the result is 5. A buffer of 5 stays
  // untouched and the result is 6, the room needed with the NUL. So a result below `size` means
  // that the text was copied.
  if (text.size() + 1 > size) return static_cast<unsigned>(text.size() + 1);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<unsigned>(text.size());
}

}  // namespace

unsigned QueryTempPath(char* buffer, unsigned size) {
  const char* tmpdir = std::getenv("TMPDIR");
  std::string path = tmpdir && *tmpdir ? tmpdir : "/tmp";
  // The fallback above also covers an empty TMPDIR, so there is a last character to look at.
  if (path.back() != '/') path += '/';
  return CopyOut(path, buffer, size);
}

unsigned QueryCurrentDirectory(char* buffer, unsigned size) {
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return 0;
  return CopyOut(cwd, buffer, size);
}

// The POSIX build has no windows: nothing to pump.
void PumpOneWindowMessage() {}

namespace {

// An existing directory of the user's own, or one made so.
bool OwnDirectory(const std::string& path) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st;
  // lstat does not follow a symbolic link, so a link is refused even when it leads to a directory
  // of the user's own.
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid();
}

}  // namespace

bool QueryHistoryDirectory(CString& dir) {
  std::string base;
  const char* state = std::getenv("XDG_STATE_HOME");
  const char* home = std::getenv("HOME");
  // A relative XDG_STATE_HOME is passed over and HOME is tried instead.
  if (state && *state == '/') {
    base = state;
  } else if (home && *home) {
    base = std::string(home) + "/.local";
    // mkdir makes one level at a time, so each parent comes before its child; one that already
    // exists is fine.
    if (mkdir(base.c_str(), 0700) != 0 && errno != EEXIST) return false;
    base += "/state";
  } else {
    return false;
  }
  if (mkdir(base.c_str(), 0700) != 0 && errno != EEXIST) return false;
  const std::string own = base + "/nomvane";
  if (!OwnDirectory(own) || !OwnDirectory(own + "/history")) return false;
  dir = own + "/history";
  return true;
}

bool ReadOwnFile(const char* path, std::string& content) {
  // Without O_NONBLOCK the open of a FIFO would wait for a writer; here it returns, and the check
  // for a regular file refuses it.
  const int fd = open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
    close(fd);
    return false;
  }
  content.clear();
  char chunk[65536];
  ssize_t got;
  while ((got = read(fd, chunk, sizeof chunk)) > 0) content.append(chunk, static_cast<size_t>(got));
  close(fd);
  // The loop ends with 0 at the end of the file and -1 on an error, after which `content` keeps
  // what was read until then.
  return got == 0;
}

bool ReadOwnFileEnds(const char* path, size_t headSize, size_t tailSize, std::string& head, std::string& tail,
                     uint64_t* fileSize) {
  const int fd = open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid();
  const size_t size = ok ? static_cast<size_t>(st.st_size) : 0;
  if (fileSize) *fileSize = size;
  // Succeeds only when all of `length` was read; otherwise `out` is cut to the bytes that came, as
  // when the file shrank after fstat.
  auto readAt = [&](size_t offset, size_t length, std::string& out) {
    out.resize(length);
    size_t got = 0;
    while (got < length) {
      const ssize_t part = pread(fd, &out[got], length - got, static_cast<off_t>(offset + got));
      if (part < 0 && errno == EINTR) continue;
      if (part <= 0) break;
      got += static_cast<size_t>(part);
    }
    out.resize(got);
    return got == length;
  };
  tail.clear();
  // With a head of 10 and a tail of 5, a file of 15 bytes goes whole into `head` and `tail` stays
  // empty; one of 16 gives bytes 0 to 9 and 11 to 15.
  if (ok && size <= headSize + tailSize) {
    ok = readAt(0, size, head);
  } else if (ok) {
    ok = readAt(0, headSize, head) && readAt(size - tailSize, tailSize, tail);
  }
  close(fd);
  return ok;
}

bool RealDirectoryPath(const CString& dir, CString& real) {
  char* path = realpath(dir, nullptr);
  if (!path) return false;
  real = path;
  std::free(path);
  return true;
}

CString DirectoryKey(const CString& dir) {
  char* real = realpath(dir, nullptr);
  // A directory that cannot be resolved is keyed by its path as given.
  const std::string path = real ? real : dir.str();
  std::free(real);
  return CString(path.c_str(), LengthWithoutEndSeparators(path.c_str(), static_cast<int>(path.size()), 1));
}

// This is the wall clock, which can be set back, so a later call may give a smaller number.
int64_t NowMilliseconds() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

unsigned long CurrentProcessId() { return static_cast<unsigned long>(getpid()); }

std::tm UtcTime(int64_t milliseconds) {
  const std::time_t seconds = static_cast<std::time_t>(milliseconds / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  return utc;
}
