// What the command shows, on its two streams: every text converted to the
// stream's character set for display only, and what does not convert shown
// as escapes, never as other characters: \xNN for a byte that is no
// character of its text's set, \uNNNN for a character that the stream's set
// has not.
#pragma once

#include <string>
#include <vector>

#include "Platform.h"
#include "Terminal.h"

// One operand of a message: its bytes, whose they are, and whether it shows
// with a file name's escapes (a path, a name).
struct MessageOperand {
  TextKind kind;
  std::string text;
  bool nameEscapes = false;
};
inline MessageOperand ProgramOperand(std::string text) { return {TextKind::program, std::move(text), false}; }
// A path or another text as the command line gave it.
inline MessageOperand ArgumentOperand(std::string text) { return {TextKind::arguments, std::move(text), true}; }
// A file name, or a path the pass built, in the names' character set.
inline MessageOperand NameOperand(std::string text) { return {TextKind::names, std::move(text), true}; }
// A folder's path: a name's escapes, its separators as they are (on Windows
// no name holds a backslash or a control character, so it shows as it is).
inline MessageOperand PathOperand(std::string text) {
  return {TextKind::names, std::move(text), kPathSeparator != '\\'};
}

class COutput {
 public:
  explicit COutput(const CTerminal& terminal);
  ~COutput() { Flush(); }
  COutput(const COutput&) = delete;
  COutput& operator=(const COutput&) = delete;

  void Write(OutStream stream, TextKind kind, const std::string& text);
  // A file name: besides, control characters show as \xNN and a backslash
  // as \\, so that a name stays on its line and every escape reads back.
  void WriteName(OutStream stream, const std::string& name);
  // A folder's path, as PathOperand shows it.
  void WritePath(OutStream stream, const std::string& path);
  // A text as it was typed (a SEARCH, a REPLACEMENT, a pattern), quoted as a
  // shell reads it back: 'text', a quote in it as '\''. Only control
  // characters show as \xNN; a backslash is itself.
  void WriteQuoted(OutStream stream, const std::string& text);
  // A message in the user's language (Tr's text) with its operands put in
  // for {1}, {2}, ... in the order the message names them.
  void WriteMessage(OutStream stream, const std::string& message, const std::vector<MessageOperand>& operands);
  // Standard output is written a whole line at a time; whatever goes to
  // standard error flushes it first, so that both keep their order when
  // they go to one place.
  void Flush();

  bool IsTerminal(OutStream stream) const { return m_terminal.IsTerminal(stream); }
  bool Recode(TextKind from, TextKind to, const std::string& in, std::string& out) const {
    return m_terminal.Recode(from, to, in, out);
  }
  // Some of standard output could not be written (a full disk, a pipe whose
  // reader has gone): what was not written is lost, and nothing more is
  // tried there. The command goes on; it tells the loss at its end.
  bool OutLost() const { return m_outLost; }

  // While held, what goes to standard output is kept, as the stream's
  // bytes, instead of written; TakeHeldOut hands it over, and WriteHeldOut
  // writes such bytes later, in another order (a recursive run that
  // renames folders lists its folders in its order after renaming the
  // innermost first).
  void HoldOut(bool hold);
  std::string TakeHeldOut();
  void WriteHeldOut(const std::string& held);

 private:
  void WriteUtf8(OutStream stream, const std::string& utf8);
  void WriteBytes(OutStream stream, const std::string& bytes);

  const CTerminal& m_terminal;
  std::string m_outBuffer;
  bool m_outLost = false;
  bool m_holding = false;
  std::string m_held;
};

// The text in UTF-8 with the escapes above; `nameEscapes` adds a file
// name's. Also for tests.
std::string DisplayText(const CTerminal& terminal, TextKind kind, const std::string& text, bool nameEscapes);
