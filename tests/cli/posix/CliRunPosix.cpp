/*
 * Starts nomvane-cli as a child process and returns its output, error text and exit status to the
 * tests. The RunCli functions each prepare an error channel, a pipe or a terminal, and pass it to
 * Run, which spawns the child, may signal it, reads both streams to their end and then reaps it.
 * Run closes the error channel's two ends once it has tried to spawn, so its callers must not
 * close them again. The text read from that channel comes back through a reference, and most
 * callers then copy it to result.err.
 */
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "CliRun.h"

namespace {

// Counted separately for the wait before a signal and for the reading, so a run that uses both can
// take up to twice this.
constexpr auto kTimeLimit = std::chrono::seconds(60);

// The environment with the terminal's character set made UTF-8 and the
// messages English, then the run's own changes. No locale variable but
// LC_ALL=C.UTF-8 is inherited, so that a run's language is the test's.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& changes) {
  const auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  std::vector<std::string> env;
  for (char** entry = environ; *entry; ++entry) {
    const std::string name = nameOf(*entry);
    if (name.compare(0, 3, "LC_") != 0 && name != "LANG" && name != "LANGUAGE") env.emplace_back(*entry);
  }
  env.emplace_back("LC_ALL=C.UTF-8");
  for (const std::string& change : changes) {
    const std::string name = nameOf(change);
    // The old entry goes first, so a name is not listed twice. A change without "=" only removes:
    // "LC_ALL" takes out even the entry added above, while "LC_ALL=C" replaces it.
    env.erase(std::remove_if(env.begin(), env.end(), [&](const std::string& entry) { return nameOf(entry) == name; }),
              env.end());
    if (change.find('=') != std::string::npos) env.push_back(change);
  }
  return env;
}

// Runs the program with standard output on a pipe and standard error on
// `errWrite` (a pipe's or a terminal's end), reading `errRead` as well.
// With a `shellTail`, bash runs the program with its standard output going
// to that tail ("> /dev/full", "| head -2"), and its exit status is the
// program's own. `prefix`: a program (by its full path) and its arguments
// that start nomvane-cli in their turn.
CliResult Run(const std::vector<std::string>& args, const std::vector<std::string>& environment, int errRead,
              int errWrite, std::string& errText, const std::string& shellTail = std::string(),
              const std::vector<std::string>& prefix = {}, const std::function<void()>& beforeReading = nullptr,
              const char* program = NOMVANE_CLI_PATH, int signalAtFirstLine = 0, int signalWhenWaiting = 0,
              const char* input = "/dev/null", int inputFd = -1, const char* waitingCall = "1 0x2 ") {
  CliResult result;
  int out[2];
  // Close-on-exec keeps these descriptors out of the child. The copies that dup2 makes on 0, 1 and
  // 2 lack the flag and stay open there.
  if (pipe2(out, O_CLOEXEC) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (inputFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, inputFd, STDIN_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input, O_RDONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errWrite, STDERR_FILENO);

  std::vector<std::string> argStrings = prefix;
  argStrings.emplace_back(program);
  if (!shellTail.empty()) {
    // The program becomes $0 and the arguments "$@", so spaces and quotes in them reach it
    // unchanged; only the tail is read as shell text. PIPESTATUS[0] is taken because the status of
    // a pipeline is otherwise that of its last command, such as head. This replaces the prefix,
    // and the child that Run knows is then bash.
    argStrings = {"/bin/bash", "-c", "\"$0\" \"$@\" " + shellTail + "; exit ${PIPESTATUS[0]}", program};
  }
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(argStrings.size() + 1);
  // The pointers lead into argStrings, which must not change from here until the spawn.
  for (std::string& arg : argStrings) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStrings = ChildEnvironment(environment);
  std::vector<char*> envp;
  envp.reserve(envStrings.size() + 1);
  for (std::string& entry : envStrings) envp.push_back(entry.data());
  envp.push_back(nullptr);

  pid_t pid = -1;
  // posix_spawn does not search PATH, so argv[0] has to be a path.
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent must give up its own write ends, or the reads below would never see the end of the
  // streams.
  close(out[1]);
  close(errWrite);
  if (spawned != 0) {
    close(out[0]);
    close(errRead);
    return result;
  }

  // The child is already running here, but nothing it writes is taken out of the pipes until this
  // returns.
  if (beforeReading) beforeReading();
  if (signalWhenWaiting != 0) {
    // It waits in the call `waitingCall` names (the kernel tells the call a
    // process waits in: its number and arguments), or it has ended.
    const std::string syscall = "/proc/" + std::to_string(pid) + "/syscall";
    const auto limit = std::chrono::steady_clock::now() + kTimeLimit;
    for (;;) {
      char text[64] = {};
      const int fd = open(syscall.c_str(), O_RDONLY | O_CLOEXEC);
      // One byte less than the buffer, which was zeroed, so the text stays terminated for strncmp.
      const ssize_t got = fd >= 0 ? read(fd, text, sizeof text - 1) : -1;
      if (fd >= 0) close(fd);
      // A process that is not blocked shows "running" instead of a number, which matches no call,
      // so the loop looks again. The default "1 0x2 " is a write to descriptor 2 on x86-64.
      if (got <= 0 || std::strncmp(text, waitingCall, std::strlen(waitingCall)) == 0 ||
          std::chrono::steady_clock::now() > limit) {
        break;
      }
      sched_yield();
    }
    // Sent however the loop ended. The child has not been reaped yet, so its pid cannot have
    // passed to another process.
    kill(pid, signalWhenWaiting);
  }
  // Both streams are read until they end; a terminal ends with EIO once
  // its last writer has gone.
  const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
  struct pollfd fds[2] = {{out[0], POLLIN, 0}, {errRead, POLLIN, 0}};
  std::string* texts[2] = {&result.out, &errText};
  int open = 2;
  while (open > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Both streams share one deadline. Leaving here keeps open above 0, which marks the run as
    // unfinished below.
    if (left.count() <= 0 || poll(fds, 2, static_cast<int>(left.count())) <= 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        texts[i]->append(buffer, static_cast<size_t>(got));
        // The pass is in its middle once it has listed a file: what it
        // lists next waits for this reader.
        if (i == 0 && signalAtFirstLine != 0 && result.out.find('\n') != std::string::npos) {
          kill(pid, signalAtFirstLine);
          // Cleared so that later output does not send the signal again.
          signalAtFirstLine = 0;
        }
      } else {
        close(fds[i].fd);
        // poll skips negative descriptors, so the other stream can be read on alone.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (const struct pollfd& fd : fds) {
    if (fd.fd >= 0) close(fd.fd);
  }
  // Without this, waitpid could wait forever for a child that ran past the limit.
  if (open > 0) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  // An exit with code 3 gives finished and status 3; death by a signal gives not finished and -1,
  // even if both streams ended.
  result.finished = open == 0 && WIFEXITED(status);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace

Language RunLanguage() { return Language::english; }

CliResult RunCli(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
  int err[2];
  if (pipe2(err, O_CLOEXEC) != 0) return CliResult();
  std::string errText;
  CliResult result = Run(args, environment, err[0], err[1], errText);
  result.err = errText;
  return result;
}

// `input` is the path of a file opened as standard input, not the text itself.
CliResult RunCliWithInput(const std::vector<std::string>& args, const std::string& input) {
  int err[2];
  if (pipe2(err, O_CLOEXEC) != 0) return CliResult();
  std::string errText;
  CliResult result = Run(args, {}, err[0], err[1], errText, std::string(), {}, nullptr, NOMVANE_CLI_PATH, 0, 0,
                         input.c_str());
  result.err = errText;
  return result;
}

CliResult RunCliHeld(const std::vector<std::string>& args, const std::vector<std::string>& environment,
                     const std::function<void()>& beforeReading) {
  int err[2];
  if (pipe2(err, O_CLOEXEC) != 0) return CliResult();
  std::string errText;
  CliResult result = Run(args, environment, err[0], err[1], errText, std::string(), {}, beforeReading);
  result.err = errText;
  return result;
}

// Runs a different binary from the other functions, with the place to die given in its
// environment.
CliResult RunSeamedCli(const std::vector<std::string>& args, const std::string& killAt) {
  int err[2];
  if (pipe2(err, O_CLOEXEC) != 0) return CliResult();
  std::string errText;
  CliResult result = Run(args, {"NOMVANE_TEST_KILL=" + killAt}, err[0], err[1], errText, std::string(), {}, nullptr,
                         NOMVANE_CLI_SEAMED_PATH);
  result.err = errText;
  return result;
}

// Only standard error is the terminal; standard output is still a pipe. What the terminal received
// goes to `shown`, and result.err stays empty.
CliResult RunCliOnTerminal(const std::vector<std::string>& args, std::string& shown) {
  int master = -1, slave = -1;
  struct winsize size = {};
  size.ws_row = 24;
  size.ws_col = 80;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return CliResult();
  // openpty takes no close-on-exec flag, so it is set on both ends before the spawn.
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  shown.clear();
  return Run(args, {}, master, slave, shown);
}

namespace {

CliResult RunInShell(const std::vector<std::string>& args, const std::string& tail) {
  int err[2];
  if (pipe2(err, O_CLOEXEC) != 0) return CliResult();
  std::string errText;
  CliResult result = Run(args, {}, err[0], err[1], errText, tail);
  result.err = errText;
  return result;
}

}  // namespace

CliResult RunCliIntoReaderThatLeaves(const std::vector<std::string>& args, int lines) {
  return RunInShell(args, "| head -" + std::to_string(lines));
}

CliResult RunCliIntoFullDevice(const std::vector<std::string>& args) { return RunInShell(args, "> /dev/full"); }

CliResult RunCliBoundByPermissions(const std::vector<std::string>& args) {
  std::vector<std::string> prefix;
  if (geteuid() == 0) {
    // Root passes over file permissions by these capabilities. They leave the bounding set too,
    // since root would otherwise regain them when setpriv executes the program.
    prefix = {"/usr/bin/setpriv", "--inh-caps=-all", "--bounding-set=-dac_override,-dac_read_search", "--"};
  }
  int err[2];
  if (pipe2(err, O_CLOEXEC) != 0) return CliResult();
  std::string errText;
  CliResult result = Run(args, {}, err[0], err[1], errText, std::string(), prefix);
  result.err = errText;
  return result;
}

CliResult RunCliUnder(const std::vector<std::string>& prefix, const std::vector<std::string>& args,
                      const std::vector<std::string>& environment) {
  int err[2];
  if (pipe2(err, O_CLOEXEC) != 0) return CliResult();
  std::string errText;
  CliResult result = Run(args, environment, err[0], err[1], errText, std::string(), prefix);
  result.err = errText;
  return result;
}

const char* CliPath() { return NOMVANE_CLI_PATH; }

CliResult RunCliInterruptedAtItsFirstNote(const std::vector<std::string>& args,
                                          const std::vector<std::string>& environment, int signal) {
  int err[2];
  if (pipe2(err, O_CLOEXEC) != 0) return CliResult();
  // Filled before the program starts, so that its first note waits.
  fcntl(err[1], F_SETFL, O_NONBLOCK);
  // Writes of this size go in whole or not at all, so a pipe of 64 KiB takes 16 of them and then
  // refuses the next.
  const std::string filler(4096, '.');
  size_t filled = 0;
  for (ssize_t put; (put = write(err[1], filler.data(), filler.size())) > 0;) filled += static_cast<size_t>(put);
  // The flag belongs to the pipe end that the child will share. Left on, the child's write would
  // fail at once instead of waiting.
  fcntl(err[1], F_SETFL, 0);
  std::string errText;
  CliResult result =
      Run(args, environment, err[0], err[1], errText, std::string(), {}, nullptr, NOMVANE_CLI_PATH, 0, signal);
  // The filler comes out before the program's text and is cut off. The min keeps substr in range
  // if reading stopped before all of it was read.
  result.err = errText.substr(std::min(filled, errText.size()));
  return result;
}

CliResult RunCliInterruptedReadingInput(const std::vector<std::string>& args, const std::string& typed, int signal) {
  int err[2], in[2];
  if (pipe2(err, O_CLOEXEC) != 0) return CliResult();
  if (pipe2(in, O_CLOEXEC) != 0) return CliResult();
  // What was typed so far is there to be read; the rest never comes.
  if (write(in[1], typed.data(), typed.size()) != static_cast<ssize_t>(typed.size())) return CliResult();
  std::string errText;
  // 271: ppoll, in which the program waits for its input (x86-64).
  CliResult result = Run(args, {}, err[0], err[1], errText, std::string(), {}, nullptr, NOMVANE_CLI_PATH, 0, signal,
                         "/dev/null", in[0], "271 ");
  // Both ends stay open until the run is over: closing the write end earlier would give the
  // program an end of input instead of a wait.
  close(in[0]);
  close(in[1]);
  result.err = errText;
  return result;
}

// The signal goes out once a whole line of standard output has been read, so a run that prints
// none is never signalled.
CliResult RunCliInterrupted(const std::vector<std::string>& args, const std::vector<std::string>& environment,
                            int signal) {
  int err[2];
  if (pipe2(err, O_CLOEXEC) != 0) return CliResult();
  std::string errText;
  CliResult result = Run(args, environment, err[0], err[1], errText, std::string(), {}, nullptr, NOMVANE_CLI_PATH, signal);
  result.err = errText;
  return result;
}
