// nomvane-cli run as its own process, as a user or a script runs it: the
// built program with its standard output and error read through pipes, or
// its standard error on a terminal.
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

struct CliResult {
  bool finished = false;  // ended by itself within the time allowed
  int status = -1;
  // In UTF-8, lines ending in a line feed. The Windows build's output is
  // converted from the code page it arrives in (see crlf).
  std::string out;
  std::string err;
  // Windows: every line end arrived as CR LF.
  bool crlf = false;
};

// The language of the program's messages in a run. POSIX: the locale that
// the run gives it, LC_ALL=C.UTF-8 (English) unless `environment` says
// otherwise; Windows: the system code page, 932 (Japanese) in the
// project's Wine prefix; a test program run under another locale has
// another (tests/cli/CMakeLists.txt).
enum class Language { english, japanese };
Language RunLanguage();

// A text as a test expects it in either language.
struct Said {
  std::string english;
  std::string japanese;
  const std::string& In(Language language) const { return language == Language::english ? english : japanese; }
  // In the language of RunCli without an environment.
  const std::string& operator()() const { return In(RunLanguage()); }
};

// Arguments are texts in UTF-8; POSIX passes them on as they are (the
// terminal's character set is UTF-8 there: LC_ALL=C.UTF-8), so a test may
// also give bytes that are no UTF-8. The temporary directory is this
// process's. Each "NAME=value" of `environment` sets that variable for the
// run, a bare "NAME" removes it.
CliResult RunCli(const std::vector<std::string>& args, const std::vector<std::string>& environment = {});

// The same with standard input read from the file `input` (every other run
// reads an empty one).
CliResult RunCliWithInput(const std::vector<std::string>& args, const std::string& input);

// The same, with `beforeReading` called once the program has started and
// before its standard output is read: until it returns, the program's
// listing fills the pipe, and then the program waits in its write, in the
// middle of its pass.
CliResult RunCliHeld(const std::vector<std::string>& args, const std::vector<std::string>& environment,
                     const std::function<void()>& beforeReading);

// The same run by nv_cli_seamed, the test-only build of the program with a
// seam that ends it at once at `killAt`: "renaming:N" at the N-th rename,
// after its record and before the rename; "renamed:N" just after the N-th
// rename, before the next record; "" nowhere.
CliResult RunSeamedCli(const std::vector<std::string>& args, const std::string& killAt);

// A run of the program held in the middle of its pass by its own listing
// (RunCliHeld), on a thread of its own, until Finish(). Give it more
// listing than a pipe holds.
class HeldCli {
 public:
  HeldCli(std::vector<std::string> args, std::vector<std::string> environment = {}) {
    std::shared_future<void> go = m_go.get_future().share();
    m_thread = std::thread([this, args = std::move(args), environment = std::move(environment), go] {
      m_result = RunCliHeld(args, environment, [go] { go.wait(); });
    });
  }
  ~HeldCli() { Finish(); }
  HeldCli(const HeldCli&) = delete;
  HeldCli& operator=(const HeldCli&) = delete;
  // Reads the rest of its output and waits for its end.
  const CliResult& Finish() {
    if (m_thread.joinable()) {
      m_go.set_value();
      m_thread.join();
    }
    return m_result;
  }

 private:
  std::promise<void> m_go;
  std::thread m_thread;
  CliResult m_result;
};

// The same with standard error on a terminal of 80 columns: POSIX a
// pseudo-terminal, Windows a console of this process. `shown` is what the
// terminal received (POSIX) or shows at the end (Windows), in UTF-8.
CliResult RunCliOnTerminal(const std::vector<std::string>& args, std::string& shown);

// The same with standard output on a pipe whose reader goes away after
// `lines` lines, as `| head -2` does (POSIX: that pipe into head itself;
// Windows: this process closes the pipe). `out` is what the reader got.
CliResult RunCliIntoReaderThatLeaves(const std::vector<std::string>& args, int lines);
// The same with standard output on a device that is always full (POSIX:
// `> /dev/full`); not finished where there is none.
CliResult RunCliIntoFullDevice(const std::vector<std::string>& args);
#ifdef _WIN32
// Windows: the same under the system code page 1252 (Wine under the C.UTF-8
// locale). A Wine program takes its code page from its parent's locale,
// whatever its environment says, so the run is started by a Linux shell;
// only ASCII arguments arrive intact.
CliResult RunCliUnderCodePage1252(const std::vector<std::string>& args);
// Windows: the same in a console of this process whose output code page
// is `codePage` (as chcp sets it): standard error on the console, and
// standard output too with `outputOnConsole`, else on a pipe (read in
// that code page). `shown` is what the console shows at the end, in UTF-8.
CliResult RunCliInConsole(const std::vector<std::string>& args, unsigned codePage, bool outputOnConsole,
                          std::string& shown);
// Windows: the same started by a Linux shell with `linuxEnvironment`
// ("NAME=value") in its Unix environment, where a Wine program takes what
// its parent cannot hand it through the Windows environment (its time
// zone: a child keeps its parent's whatever TZ the Windows environment
// says). The program finds the prefix's own history folder, so a test
// gives --no-history; only ASCII arguments arrive intact.
CliResult RunCliWithLinuxEnvironment(const std::vector<std::string>& args,
                                     const std::vector<std::string>& linuxEnvironment);
#endif
#ifndef _WIN32
// POSIX: the same, with a folder's permissions binding the program as they
// bind a user: as root it runs through setpriv without the capabilities
// that pass over them.
CliResult RunCliBoundByPermissions(const std::vector<std::string>& args);
// POSIX: the same started by `prefix` (a program by its full path and its
// arguments, which then starts nomvane-cli), with `environment` as RunCli
// takes it.
CliResult RunCliUnder(const std::vector<std::string>& prefix, const std::vector<std::string>& args,
                      const std::vector<std::string>& environment);
// The program's own path.
const char* CliPath();
// POSIX: the same, sent `signal` once its first line of listing has come
// (the pass is then in its middle: the rest of its listing waits for the
// reader).
CliResult RunCliInterrupted(const std::vector<std::string>& args, const std::vector<std::string>& environment,
                            int signal);
// POSIX: the same with standard input on a pipe that holds `typed` and
// stays open, sent `signal` once it waits there for more.
CliResult RunCliInterruptedReadingInput(const std::vector<std::string>& args, const std::string& typed, int signal);
// POSIX: the same with its standard error on a pipe that is full before it
// starts, sent `signal` once it waits to write its first note there (its
// handlers are in place by then, and it has moved nothing yet).
CliResult RunCliInterruptedAtItsFirstNote(const std::vector<std::string>& args,
                                          const std::vector<std::string>& environment, int signal);
#endif

// Waits until `condition` holds, up to `seconds`; true when it held.
template <class Condition>
bool WaitUntil(Condition condition, int seconds = 60) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // Gives the other processes the processor; the condition is the signal.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// An output's lines, without their line feeds.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}
