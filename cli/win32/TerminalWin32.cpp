// The Windows terminal: the names are UTF-8 (every name the file system
// holds, through the wide calls), or code page 932 when asked; the
// arguments come from the wide command line, in UTF-8; the program's own
// texts are code page 932. A console is written in UTF-16 (WriteConsoleW),
// so that it shows every character; a pipe or a file gets the console's
// output code page, or the system code page when the process has no
// console, with CR LF line ends.
#include <windows.h>
#include <shellapi.h>

#include "Mbcs.h"
#include "Messages.h"
#include "NameCalls.h"
#include "Terminal.h"

namespace {

constexpr UINT kCp932 = 932;

HANDLE HandleOf(OutStream stream) {
  return GetStdHandle(stream == OutStream::out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != FALSE;
}

// Strictly: false when a character has no form in the code page (UTF-8:
// half of a surrogate pair).
bool FromWide(UINT codePage, const std::wstring& wide, std::string& out) {
  return names::FromWide(codePage, wide.data(), static_cast<int>(wide.size()), out);
}

// Strictly: false when some bytes are no character of the code page.
bool ToWide(UINT codePage, const std::string& text, std::wstring& out) {
  out.clear();
  if (text.empty()) return true;
  const int length = static_cast<int>(text.size());
  const int size = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
  if (size <= 0) return false;
  out.resize(static_cast<size_t>(size));
  return MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), length, out.data(), size) == size;
}

}  // namespace

struct CTerminal::State {
  // The names' code page: what the framework's calls take (CP_UTF8 or 932),
  // or for a recorded pass's names shown in their own, that one.
  UINT namesCodePage = CP_UTF8;
  bool isConsole[2] = {false, false};
  UINT streamCodePage = CP_ACP;  // for a stream that is no console

  UINT CodePageOf(TextKind kind) const {
    switch (kind) {
      case TextKind::program:
      case TextKind::cp932:
        return kCp932;
      case TextKind::names:
        return namesCodePage;
      case TextKind::utf8:
      case TextKind::arguments:
        return CP_UTF8;
      case TextKind::messages:
        break;
    }
    return CP_ACP;
  }
};

CTerminal::CTerminal() : m_state(std::make_unique<State>()) {
  m_state->isConsole[0] = IsConsole(HandleOf(OutStream::out));
  m_state->isConsole[1] = IsConsole(HandleOf(OutStream::err));
  // A console program's output is read in the console's code page; with no
  // console at all (GetConsoleOutputCP answers 0), in the system's.
  const UINT console = GetConsoleOutputCP();
  m_state->streamCodePage = console != 0 ? console : GetACP();
}

CTerminal::~CTerminal() = default;

std::vector<CommandArgument> CTerminal::CommandArguments(int, char**) const {
  // The run-time library's narrow arguments would turn a character that the
  // system code page has not into "?" (a wildcard) or a look-alike; the
  // wide command line gives every character, kept here in UTF-8.
  std::vector<CommandArgument> args;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return args;
  for (int i = 1; i < count; ++i) {
    CommandArgument arg;
    arg.convertible = FromWide(CP_UTF8, wide[i], arg.text);
    args.push_back(arg);
  }
  LocalFree(wide);
  return args;
}

bool CTerminal::ChooseNameEncoding(NameEncoding encoding, std::string& refusal) {
  switch (encoding) {
    case NameEncoding::automatic:
    case NameEncoding::utf8:
      ChooseNameCharset(CharRule::utf8);
      m_state->namesCodePage = CP_UTF8;
      return true;
    case NameEncoding::cp932:
      // The window's view of the names on any system: what code page 932
      // cannot write is a likeness, which no rename reaches.
      ChooseNameCharset(CharRule::cp932);
      m_state->namesCodePage = kCp932;
      return true;
    case NameEncoding::bytes:
      break;
  }
  refusal = Tr("--name-encoding bytes cannot be used on Windows, whose file names are characters, not bytes: use "
               "--name-encoding auto for every name, or cp932 for the names as the window sees them");
  return false;
}

void CTerminal::UseNamesRecordedIn(const std::string& encoding) {
  m_state->namesCodePage = EncodingNamesTheSameHere(encoding) ? names::CodePage()
                           : encoding == "auto" || encoding == "bytes" ? GetACP()
                                                                        : names::CodePageOfEncoding(encoding);
}

bool CTerminal::PathsAreNames() const { return true; }

bool CTerminal::ArgumentsAreConverted() const { return true; }

std::string CTerminal::NamesCharsetName() const {
  switch (m_state->namesCodePage) {
    case CP_UTF8:
      return "UTF-8";
    case kCp932:
      return Tr("code page 932");
    default:
      break;
  }
  return FillMessage(Tr("the system code page ({1})"), {std::to_string(m_state->namesCodePage)});
}

bool CTerminal::Recode(TextKind from, TextKind to, const std::string& in, std::string& out) const {
  std::wstring wide;
  return ToWide(m_state->CodePageOf(from), in, wide) && FromWide(m_state->CodePageOf(to), wide, out);
}

bool CTerminal::IsTerminal(OutStream stream) const { return m_state->isConsole[stream == OutStream::err]; }

int CTerminal::TerminalColumns(OutStream stream) const {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(HandleOf(stream), &info)) return 0;
  return info.srWindow.Right - info.srWindow.Left + 1;
}

bool CTerminal::EncodeForStream(OutStream stream, const std::string& utf8, std::string& bytes) const {
  std::wstring wide;
  if (!ToWide(CP_UTF8, utf8, wide)) return false;
  if (IsTerminal(stream)) {
    bytes.assign(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(wchar_t));
    return true;
  }
  std::string text;
  if (!FromWide(m_state->streamCodePage, wide, text)) return false;
  bytes.clear();
  for (const char c : text) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  return true;
}

bool CTerminal::WriteToStream(OutStream stream, const std::string& bytes) const {
  const HANDLE handle = HandleOf(stream);
  if (IsTerminal(stream)) {
    const wchar_t* data = reinterpret_cast<const wchar_t*>(bytes.data());
    DWORD left = static_cast<DWORD>(bytes.size() / sizeof(wchar_t));
    while (left > 0) {
      DWORD written = 0;
      if (!WriteConsoleW(handle, data, left, &written, nullptr) || written == 0) return false;
      data += written;
      left -= written;
    }
    return true;
  }
  const char* data = bytes.data();
  DWORD left = static_cast<DWORD>(bytes.size());
  while (left > 0) {
    DWORD written = 0;
    if (!WriteFile(handle, data, left, &written, nullptr) || written == 0) return false;
    data += written;
    left -= written;
  }
  return true;
}
