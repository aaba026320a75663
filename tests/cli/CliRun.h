// nomvane-cli run as its own process, as a user or a script runs it: the
// built program with its standard output and error read through pipes, or
// its standard error on a terminal.
#pragma once

#include <sstream>
#include <string>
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

// Arguments are texts in UTF-8; POSIX passes them on as they are (the
// terminal's character set is UTF-8 there: LC_ALL=C.UTF-8), so a test may
// also give bytes that are no UTF-8. The temporary directory is this
// process's.
CliResult RunCli(const std::vector<std::string>& args);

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

// An output's lines, without their line feeds.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}
