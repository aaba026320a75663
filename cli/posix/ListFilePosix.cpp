#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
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
// (SA_RESTART), so the input is waited for by ppoll, the only call in which
// an interruption is let in (one that came before it is seen at once).
const char* ReadAll(int fd, std::string& text) {
  sigset_t interruptions, others;
  sigemptyset(&interruptions);
  sigaddset(&interruptions, SIGINT);
  sigaddset(&interruptions, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &interruptions, &others);
  const char* why = nullptr;
  char buffer[65536];
  while (!Interrupted()) {
    struct pollfd ready = {fd, POLLIN, 0};
    if (ppoll(&ready, 1, nullptr, &others) < 0) {
      if (errno == EINTR) continue;
      why = Reason(errno);
      break;
    }
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      why = Reason(errno);
      break;
    }
    text.append(buffer, static_cast<size_t>(got));
  }
  pthread_sigmask(SIG_SETMASK, &others, nullptr);
  return why;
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
