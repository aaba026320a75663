// The command line's side of the platform: its arguments, the character
// sets of what it reads and shows, and its two output streams. One backend
// per platform, chosen by the build: cli/posix (the locale's character set,
// iconv) and cli/win32 (the system and console code pages, the console).
#pragma once

#include <memory>
#include <string>
#include <vector>

// The names' character set as --name-encoding gives it.
enum class NameEncoding { automatic, cp932, utf8, bytes };

// One text of the command line as the program receives it.
struct CommandArgument {
  std::string text;
  // False where the platform could not give the text as the names' bytes
  // (Windows: a character that the system code page has not).
  bool convertible = true;
};

enum class OutStream { out, err };

// Whose bytes a text holds, which decides their character set.
enum class TextKind {
  // The program's own fixed texts: UTF-8 on POSIX; code page 932 in the
  // Windows build, which compiles them so.
  program,
  // The framework's texts (the file errors' string table): as `program` on
  // POSIX, the system code page on Windows.
  messages,
  cp932,
  // File names and the texts matched against them, in the character set
  // that --name-encoding chose.
  names,
  // The command line's texts, as the program receives them (Windows: UTF-8,
  // from the wide command line).
  arguments,
  // What the program shows, before each stream's own conversion.
  utf8,
};

class CTerminal {
 public:
  // Takes the locale (POSIX) and looks at the two streams.
  CTerminal();
  ~CTerminal();
  CTerminal(const CTerminal&) = delete;
  CTerminal& operator=(const CTerminal&) = delete;

  // The command line, without the program's name.
  std::vector<CommandArgument> CommandArguments(int argc, char** argv) const;

  // Chooses the names' character set and the rule of their characters for
  // the rest of the process. False, with the reason, when this platform
  // cannot take the names in that encoding.
  bool ChooseNameEncoding(NameEncoding encoding, std::string& refusal);
  // The names of a recorded pass, in the character set it recorded
  // (history's "cp932", "utf-8", "bytes", "cpNNNN", "auto"): POSIX takes
  // them as the names for the rest of the process, as --name-encoding
  // would; Windows has read them into the chosen set already where it
  // could (RecodeNameHere), and only shows the others in their own.
  void UseNamesRecordedIn(const std::string& encoding);
  // True where a path is reached in the names' character set, so that DIR
  // is converted into it as SEARCH is (Windows, whose paths are characters);
  // false where a path is the bytes typed (POSIX).
  bool PathsAreNames() const;
  // True when the command line's texts are converted into the names'
  // character set before the pass, and can therefore be refused.
  bool ArgumentsAreConverted() const;
  // The names' character set, as a refusal names it ("code page 932").
  std::string NamesCharsetName() const;

  // Converts the whole text strictly: false when any part of it is no
  // character of `from`'s set or has none in `to`'s.
  bool Recode(TextKind from, TextKind to, const std::string& in, std::string& out) const;

  bool IsTerminal(OutStream stream) const;
  // The terminal's width in columns; 0 when unknown.
  int TerminalColumns(OutStream stream) const;
  // The stream's own bytes for a UTF-8 text, strictly: false when some
  // character has none there.
  bool EncodeForStream(OutStream stream, const std::string& utf8, std::string& bytes) const;
  // Writes bytes that EncodeForStream gave. A stream that cannot take them
  // (a closed pipe, a full disk) loses them, and the pass goes on: false
  // then.
  bool WriteToStream(OutStream stream, const std::string& bytes) const;

 private:
  struct State;
  std::unique_ptr<State> m_state;
};
