#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "Interrupt.h"
#include "ListFile.h"
#include "Messages.h"

namespace {

const char* Reason(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return TrNoop("it does not exist");
    case EACCES:
    case EPERM:
      return TrNoop("permission denied");
    case EISDIR:
      return TrNoop("it is a folder");
    default:
      break;
  }
  return TrNoop("an error of the file system");
}

// To the end, or until Ctrl-C: the handler restarts a read that waits
// (SA_RESTART), so a terminal's or a pipe's input is waited for by poll,
// which a signal always ends.
const char* ReadAll(int fd, std::string& text) {
  char buffer[65536];
  for (;;) {
    struct pollfd ready = {fd, POLLIN, 0};
    if (poll(&ready, 1, -1) < 0) {
      if (errno == EINTR && !Interrupted()) continue;
      return errno == EINTR ? nullptr : Reason(errno);
    }
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got == 0) return nullptr;
    if (got < 0) {
      if (errno == EINTR) continue;
      return Reason(errno);
    }
    text.append(buffer, static_cast<size_t>(got));
  }
}

}  // namespace

const char* ReadListFile(const std::string& path, std::string& text) {
  text.clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Reason(errno);
  const char* why = ReadAll(fd, text);
  close(fd);
  return why;
}

const char* ReadStandardInput(std::string& text) {
  text.clear();
  return ReadAll(STDIN_FILENO, text);
}
