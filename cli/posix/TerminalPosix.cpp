// The POSIX terminal: the character set is the locale's (LC_CTYPE), iconv
// converts, and the streams are file descriptors 1 and 2.
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <utility>

#include "Mbcs.h"
#include "Messages.h"
#include "Terminal.h"

namespace {

const char kUtf8[] = "UTF-8";
const char kCp932[] = "CP932";

int DescriptorOf(OutStream stream) { return stream == OutStream::out ? STDOUT_FILENO : STDERR_FILENO; }

}  // namespace

struct CTerminal::State {
  std::string terminalCharset;  // the locale's, as nl_langinfo names it
  std::string namesCharset;
  bool convertArguments = false;
  bool isTerminal[2] = {false, false};
  // One converter for each pair of character sets, opened when first used.
  mutable std::map<std::pair<std::string, std::string>, iconv_t> converters;

  ~State() {
    for (auto& entry : converters) {
      if (entry.second != reinterpret_cast<iconv_t>(-1)) iconv_close(entry.second);
    }
  }

  const std::string& CharsetOf(TextKind kind) const {
    static const std::string utf8 = kUtf8, cp932 = kCp932;
    switch (kind) {
      case TextKind::cp932:
        return cp932;
      case TextKind::names:
        return namesCharset;
      case TextKind::arguments:
        return terminalCharset;
      case TextKind::program:
      case TextKind::messages:
      case TextKind::utf8:
        break;
    }
    return utf8;
  }

  bool Convert(const std::string& from, const std::string& to, const std::string& in, std::string& out) const {
    out.clear();
    auto found = converters.find({from, to});
    if (found == converters.end()) {
      found = converters.emplace(std::make_pair(from, to), iconv_open(to.c_str(), from.c_str())).first;
    }
    iconv_t converter = found->second;
    if (converter == reinterpret_cast<iconv_t>(-1)) return false;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    char* input = const_cast<char*>(in.data());
    size_t inputLeft = in.size();
    char buffer[1024];
    size_t result = 0;
    do {
      char* output = buffer;
      size_t outputLeft = sizeof buffer;
      result = iconv(converter, &input, &inputLeft, &output, &outputLeft);
      out.append(buffer, static_cast<size_t>(output - buffer));
      // No character there, or none in the target set; a character that
      // converts only approximately counts as not converted either.
      if (result == static_cast<size_t>(-1) ? errno != E2BIG : result > 0) return false;
    } while (inputLeft > 0);
    // What a stateful set still owes at the end.
    char* output = buffer;
    size_t outputLeft = sizeof buffer;
    result = iconv(converter, nullptr, nullptr, &output, &outputLeft);
    out.append(buffer, static_cast<size_t>(output - buffer));
    return result != static_cast<size_t>(-1);
  }
};

CTerminal::CTerminal() : m_state(std::make_unique<State>()) {
  setlocale(LC_CTYPE, "");
  m_state->terminalCharset = nl_langinfo(CODESET);
  m_state->namesCharset = m_state->terminalCharset;
  // A pipe closed by its reader must not end a pass half done.
  signal(SIGPIPE, SIG_IGN);
  m_state->isTerminal[0] = isatty(STDOUT_FILENO) == 1;
  m_state->isTerminal[1] = isatty(STDERR_FILENO) == 1;
}

CTerminal::~CTerminal() = default;

std::vector<CommandArgument> CTerminal::CommandArguments(int argc, char** argv) const {
  std::vector<CommandArgument> args;
  for (int i = 1; i < argc; ++i) args.push_back({argv[i], true});
  return args;
}

bool CTerminal::ChooseNameEncoding(NameEncoding encoding, std::string&) {
  switch (encoding) {
    case NameEncoding::automatic:
      SetCharRule(CharRuleOfCharset(m_state->terminalCharset.c_str()));
      // A UTF-8 locale's texts are checked as utf-8 checks them: a search
      // text that is no UTF-8 would match no name of the locale's.
      m_state->convertArguments = m_state->terminalCharset == kUtf8;
      break;
    case NameEncoding::bytes:
      SetCharRule(CharRule::bytes);
      break;
    case NameEncoding::cp932:
      SetCharRule(CharRule::cp932);
      m_state->namesCharset = kCp932;
      m_state->convertArguments = true;
      break;
    case NameEncoding::utf8:
      SetCharRule(CharRule::utf8);
      m_state->namesCharset = kUtf8;
      m_state->convertArguments = true;
      break;
  }
  return true;
}

void CTerminal::UseNamesRecordedIn(const std::string& encoding) {
  NameEncoding chosen = NameEncoding::automatic;
  if (encoding == "cp932") chosen = NameEncoding::cp932;
  if (encoding == "utf-8") chosen = NameEncoding::utf8;
  if (encoding == "bytes") chosen = NameEncoding::bytes;
  std::string refusal;
  ChooseNameEncoding(chosen, refusal);
}

bool CTerminal::PathsAreNames() const { return false; }

bool CTerminal::ArgumentsAreConverted() const { return m_state->convertArguments; }

std::string CTerminal::NamesCharsetName() const {
  return m_state->namesCharset == kCp932 ? Tr("code page 932") : m_state->namesCharset;
}

bool CTerminal::Recode(TextKind from, TextKind to, const std::string& in, std::string& out) const {
  return m_state->Convert(m_state->CharsetOf(from), m_state->CharsetOf(to), in, out);
}

bool CTerminal::IsTerminal(OutStream stream) const { return m_state->isTerminal[stream == OutStream::err]; }

int CTerminal::TerminalColumns(OutStream stream) const {
  struct winsize size = {};
  if (ioctl(DescriptorOf(stream), TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

bool CTerminal::EncodeForStream(OutStream, const std::string& utf8, std::string& bytes) const {
  return m_state->Convert(kUtf8, m_state->terminalCharset, utf8, bytes);
}

bool CTerminal::WriteToStream(OutStream stream, const std::string& bytes) const {
  const char* data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = write(DescriptorOf(stream), data, left);
    if (written < 0 && errno == EINTR) continue;
    // EPIPE (SIGPIPE is ignored), ENOSPC, EIO, a closed descriptor.
    if (written <= 0) return false;
    data += written;
    left -= static_cast<size_t>(written);
  }
  return true;
}
