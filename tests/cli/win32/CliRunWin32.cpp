/*
 * Starts the command-line program as a child process and collects its exit status, its output as
 * UTF-8 text and whether its lines ended in CR LF. Most entry points are thin wrappers around Run,
 * which sets up the standard handles, changes the environment just for the start, drains the
 * pipes, waits and then decodes. The console variants give this process a console of its own first
 * and read the screen back afterwards, before letting it go. The last two go through a Linux shell
 * instead, with files in place of pipes, and return an unfilled result when no Linux path can be
 * had.
 */
#include <windows.h>

#include <algorithm>
#include <mutex>
#include <utility>

#include "CliRun.h"
#include "TestDir.h"
#include "WideText.h"
#include "WineLinux.h"

namespace {

// Applied to each wait separately: the child's end, the end of the error reader, and a whole Linux
// command. A slow run can therefore take longer than one limit.
constexpr DWORD kTimeLimitMs = 60000;

// One argument as CommandLineToArgvW reads it back: quoted, with the
// backslashes before a quote doubled.
std::wstring Quoted(const std::wstring& arg) {
  std::wstring quoted = L"\"";
  // Backslashes are held back until the next character shows whether they need doubling. One
  // backslash before a quote becomes 1 * 2 + 1 = 3 and then the quote; one before a letter stays
  // one.
  size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

std::wstring ProgramPath(const wchar_t* program) {
  wchar_t module[MAX_PATH] = L"";
  GetModuleFileNameW(nullptr, module, MAX_PATH);
  std::wstring path = module;
  path.resize(path.rfind(L'\\') + 1);
  return path + L"..\\..\\cli\\" + program;
}

// What the program wrote to a pipe, in UTF-8: it writes the console's
// output code page, or the system's when there is no console, as this
// process has none either.
std::string FromPipe(const std::string& bytes, bool& crlf) {
  std::string text;
  // Holds until a bare line feed turns up, so output without any line end counts as CR LF too.
  // "a\r\nb\n" gives "a\nb\n" and false. A carriage return that no line feed follows stays in the
  // text.
  crlf = true;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) crlf = false;
    text += bytes[i];
  }
  const UINT console = GetConsoleOutputCP();
  const UINT codePage = console != 0 ? console : GetACP();
  // Converting zero bytes fails, so without this an empty output would be reported as not in the
  // code page.
  if (text.empty()) return text;
  const int size = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0);
  // Bytes that are invalid in the code page come back unconverted behind a note, so that a test's
  // comparison fails with the reason in view.
  if (size <= 0) return "(not in code page " + std::to_string(codePage) + ") " + text;
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return Utf8(wide);
}

struct PipeReader {
  HANDLE pipe;
  std::string text;
  int leaveAfterLines = -1;  // the reader stops and closes the pipe then
};

// Serves both as a thread's entry and as a plain call. Without a line limit it reads until the
// write ends of the pipe are closed. It takes up to 4096 bytes at a time, so the text can hold
// more lines than the limit asks for. Closing the pipe is left to Run.
DWORD WINAPI ReadAll(void* context) {
  PipeReader* reader = static_cast<PipeReader*>(context);
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(reader->pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    reader->text.append(buffer, got);
    if (reader->leaveAfterLines >= 0 &&
        std::count(reader->text.begin(), reader->text.end(), '\n') >= reader->leaveAfterLines) {
      break;
    }
  }
  return 0;
}

// Runs the program with standard output and error on pipes, or standard
// error on `errHandle` when one is given. The reader of standard output
// closes it after `leaveAfterLines` lines when that is not negative.
// The run's changes to the environment ("NAME=value" sets, a bare "NAME"
// removes), made in this process while the program starts, which inherits
// them, and undone then. Runs on other threads start one at a time.
class ChildEnvironment {
 public:
  // The lock is taken even for an empty list, so that a run without changes cannot start while
  // another thread's changes are in place.
  explicit ChildEnvironment(const std::vector<std::string>& changes) : m_hold(Mutex()) {
    for (const std::string& change : changes) {
      const size_t equals = change.find('=');
      const std::string name = change.substr(0, equals);
      char value[32768];
      const DWORD length = GetEnvironmentVariableA(name.c_str(), value, sizeof value);
      // The one-character text "\x01" marks a variable that had no value to read; the destructor
      // removes such a variable again.
      m_saved.emplace_back(name, length > 0 && length < sizeof value ? std::string(value, length) : "\x01");
      SetEnvironmentVariableA(name.c_str(), equals == std::string::npos ? nullptr : change.c_str() + equals + 1);
    }
  }
  ~ChildEnvironment() {
    for (const auto& [name, value] : m_saved) {
      SetEnvironmentVariableA(name.c_str(), value == "\x01" ? nullptr : value.c_str());
    }
  }
  ChildEnvironment(const ChildEnvironment&) = delete;
  ChildEnvironment& operator=(const ChildEnvironment&) = delete;

 private:
  static std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
  }
  // Released after the destructor's body has put the old values back, so the next thread finds the
  // environment restored.
  std::lock_guard<std::mutex> m_hold;
  std::vector<std::pair<std::string, std::string>> m_saved;
};

// A handle passed in must be inheritable and stays the caller's to close. Its stream is then not
// captured, and its text in the result is empty.
CliResult Run(const std::vector<std::string>& args, HANDLE errHandle, int leaveAfterLines = -1,
              const std::vector<std::string>& environment = {}, const std::function<void()>& beforeReading = nullptr,
              const wchar_t* programName = L"nomvane-cli.exe", const std::string& input = "NUL",
              HANDLE outHandle = nullptr) {
  CliResult result;
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE outRead = nullptr, outWrite = outHandle, errRead = nullptr, errWrite = errHandle;
  if (!outWrite) {
    CreatePipe(&outRead, &outWrite, &inherit, 0);
    // The child must not inherit the read end: with a copy of its own, it would never notice that
    // the reader has left.
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  }
  if (!errWrite) {
    CreatePipe(&errRead, &errWrite, &inherit, 0);
    SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
  }
  HANDLE nul = CreateFileA(input.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                           nullptr);

  const std::wstring program = ProgramPath(programName);
  // The program's path is also the first word of the command line, since the child takes its first
  // argument from there. CreateProcessW may write into this buffer, hence the modifiable string.
  std::wstring command = Quoted(program);
  for (const std::string& arg : args) command += L" " + Quoted(Wide(arg));
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nul;
  startup.hStdOutput = outWrite;
  startup.hStdError = errWrite;
  PROCESS_INFORMATION info = {};
  BOOL started = FALSE;
  {
    // Lives for the start alone: the child gets its copy of the environment at creation, so
    // undoing the changes right after does not reach it.
    const ChildEnvironment changed(environment);
    started =
        CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info);
  }
  // This process's write ends have to go before reading starts; while one is open, the reader
  // never sees the end of the pipe.
  if (!outHandle) CloseHandle(outWrite);
  if (!errHandle) CloseHandle(errWrite);
  CloseHandle(nul);

  PipeReader outReader = {outRead, "", leaveAfterLines}, errReader = {errRead, ""};
  if (started) {
    // Standard error is drained on its own thread. Read one after the other, the child could block
    // on a full error pipe while this thread waits for its standard output.
    HANDLE errThread = errRead ? CreateThread(nullptr, 0, ReadAll, &errReader, 0, nullptr) : nullptr;
    // Standard output is still unread here, so a child that writes more than the pipe holds stays
    // blocked until the callback returns.
    if (beforeReading) beforeReading();
    if (outRead) ReadAll(&outReader);
    if (leaveAfterLines >= 0) {
      // Closed before the wait, so that the child's further writes fail instead of blocking. The
      // null keeps the handle from being closed a second time below.
      CloseHandle(outRead);
      outRead = nullptr;
    }
    result.finished = WaitForSingleObject(info.hProcess, kTimeLimitMs) == WAIT_OBJECT_0;
    if (!result.finished) TerminateProcess(info.hProcess, 255);
    if (errThread) {
      // The thread appends to errReader.text, which is decoded further down, so it has to be
      // finished first.
      WaitForSingleObject(errThread, kTimeLimitMs);
      CloseHandle(errThread);
    }
    DWORD code = 0;
    GetExitCodeProcess(info.hProcess, &code);
    result.status = static_cast<int>(code);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
  }
  if (outRead) CloseHandle(outRead);
  if (errRead) CloseHandle(errRead);
  bool errCrlf = true;
  result.out = FromPipe(outReader.text, result.crlf);
  result.err = FromPipe(errReader.text, errCrlf);
  // A stream that went to a caller's handle decodes as empty and counts as CR LF, so the captured
  // stream alone decides.
  result.crlf = result.crlf && errCrlf;
  return result;
}

}  // namespace

Language RunLanguage() { return GetACP() == 932 ? Language::japanese : Language::english; }

CliResult RunCli(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
  return Run(args, nullptr, -1, environment);
}

CliResult RunCliWithInput(const std::vector<std::string>& args, const std::string& input) {
  return Run(args, nullptr, -1, {}, nullptr, L"nomvane-cli.exe", input);
}

CliResult RunCliHeld(const std::vector<std::string>& args, const std::vector<std::string>& environment,
                     const std::function<void()>& beforeReading) {
  return Run(args, nullptr, -1, environment, beforeReading);
}

CliResult RunSeamedCli(const std::vector<std::string>& args, const std::string& killAt) {
  // With "renaming:2" the child ends itself before its second rename, with status 137.
  return Run(args, nullptr, -1, {"NOMVANE_TEST_KILL=" + killAt}, nullptr, L"nv_cli_seamed.exe");
}

CliResult RunCliIntoReaderThatLeaves(const std::vector<std::string>& args, int lines) {
  CliResult result = Run(args, nullptr, lines);
  // What the reader took: its first lines.
  std::vector<std::string> kept = Lines(result.out);
  // The reader stops after a whole block, which may hold five lines when two were asked for; the
  // surplus is cut here so the result does not depend on block sizes.
  if (kept.size() > static_cast<size_t>(lines)) kept.resize(static_cast<size_t>(lines));
  result.out.clear();
  for (const std::string& line : kept) result.out += line + "\n";
  return result;
}

namespace {

// What a console shows, in UTF-8, a line a row.
std::string Shown(HANDLE console) {
  std::string shown;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(console, &info)) return shown;
  // The cursor's row is included. After "a\n" on a fresh console the cursor stands in row 1, so
  // the text is "a\n\n".
  for (SHORT row = 0; row <= info.dwCursorPosition.Y; ++row) {
    std::wstring line(static_cast<size_t>(info.dwSize.X), L' ');
    DWORD got = 0;
    ReadConsoleOutputCharacterW(console, line.data(), static_cast<DWORD>(line.size()), COORD{0, row}, &got);
    line.resize(got);
    // Rows come back padded with spaces to the console's width. For a blank row the search gives
    // npos, and npos + 1 is 0, which erases the whole row.
    line.erase(line.find_last_not_of(L' ') + 1);
    shown += Utf8(line) + "\n";
  }
  return shown;
}

}  // namespace

// Windows has no device that is always full.
CliResult RunCliIntoFullDevice(const std::vector<std::string>&) { return CliResult(); }

CliResult RunCliOnTerminal(const std::vector<std::string>& args, std::string& shown) {
  // A console of this process (Wine: one that a process started without a
  // terminal gets only after letting go of the one it is said to have).
  FreeConsole();
  shown.clear();
  if (!AllocConsole()) return CliResult();
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  // Inheritable, because the child gets it as its standard error, and opened for reading too,
  // because Shown reads the screen through it.
  HANDLE console = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                               OPEN_EXISTING, 0, nullptr);
  CliResult result = Run(args, console);
  shown = Shown(console);
  CloseHandle(console);
  // Comes after Run, which decodes the piped output by this console's code page while it is
  // attached.
  FreeConsole();
  return result;
}

CliResult RunCliInConsole(const std::vector<std::string>& args, unsigned codePage, bool outputOnConsole,
                          std::string& shown) {
  FreeConsole();
  shown.clear();
  if (!AllocConsole()) return CliResult();
  // Set before the child starts, which shares this console. With outputOnConsole false, FromPipe
  // decodes standard output by the same code page.
  SetConsoleOutputCP(codePage);
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE console = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                               OPEN_EXISTING, 0, nullptr);
  CliResult result =
      Run(args, console, -1, {}, nullptr, L"nomvane-cli.exe", "NUL", outputOnConsole ? console : nullptr);
  // With outputOnConsole true, both streams are found here and result.out is empty.
  shown = Shown(console);
  CloseHandle(console);
  FreeConsole();
  return result;
}

CliResult RunCliWithLinuxEnvironment(const std::vector<std::string>& args,
                                     const std::vector<std::string>& linuxEnvironment) {
  CliResult result;
  const std::string program = LinuxPath(Utf8(ProgramPath(L"nomvane-cli.exe")));
  if (program.empty()) return result;
  // Each word in single quotes for the shell (a quote itself closes,
  // escapes and reopens them).
  const auto quoted = [](const std::string& word) {
    std::string text = "'";
    // The word it's becomes 'it'\''s'.
    for (const char c : word) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
  };
  std::string command;
  // Assignments go before the command unquoted, so they hold for this one command, and a value
  // with spaces must come already quoted.
  for (const std::string& assignment : linuxEnvironment) command += assignment + " ";
  command += "wine " + quoted(program);
  for (const std::string& arg : args) command += " " + quoted(arg);
  const std::string out = "/tmp/nomvane-env-" + std::to_string(GetCurrentProcessId());
  const int status = RunLinuxCommand(command + " </dev/null >" + out + ".out 2>" + out + ".err", kTimeLimitMs);
  // Wine maps drive Z: to the Linux root by default, so the files the shell wrote can be read back
  // through Windows paths.
  std::string windows = "Z:" + out;
  std::replace(windows.begin(), windows.end(), '/', '\\');
  bool crlf = false;
  result.out = FromPipe(ReadWholeFile(windows + ".out"), crlf);
  result.err = FromPipe(ReadWholeFile(windows + ".err"), crlf);
  DeleteFileA((windows + ".out").c_str());
  DeleteFileA((windows + ".err").c_str());
  // A negative status is taken as a command that did not finish.
  result.finished = status >= 0;
  result.status = status;
  return result;
}

CliResult RunCliUnderCodePage1252(const std::vector<std::string>& args) {
  CliResult result;
  if (LinuxPath("C:\\").empty()) return result;
  // A new Wine process takes the user's folders from the prefix, so the
  // history's folder of this process is handed on through cmd.
  char state[MAX_PATH] = "";
  GetEnvironmentVariableA("LOCALAPPDATA", state, MAX_PATH);
  const std::string out = "/tmp/nomvane-1252-" + std::to_string(GetCurrentProcessId());
  // No space may stand before &&, since cmd would make it part of the variable's value.
  std::string command = "LC_ALL=C.UTF-8 wine cmd /c 'set LOCALAPPDATA=" + std::string(state) + "&& " +
                        Utf8(ProgramPath(L"nomvane-cli.exe"));
  // Arguments are added as they are, inside the shell's single quotes, so they must contain
  // neither spaces nor single quotes.
  for (const std::string& arg : args) command += " " + arg;
  command += "'";
  const int status = RunLinuxCommand(command + " </dev/null >" + out + ".out 2>" + out + ".err", kTimeLimitMs);
  std::string windows = "Z:" + out;
  std::replace(windows.begin(), windows.end(), '/', '\\');
  bool crlf = false;
  result.out = FromPipe(ReadWholeFile(windows + ".out"), crlf);
  result.err = FromPipe(ReadWholeFile(windows + ".err"), crlf);
  DeleteFileA((windows + ".out").c_str());
  DeleteFileA((windows + ".err").c_str());
  result.finished = status >= 0;
  result.status = status;
  return result;
}
