// The command line's own texts in its user's language: English, the texts
// as written in the code, or Japanese from the catalogue po/ja.po. Natively
// GNU gettext chooses by the locale (LC_ALL, LC_MESSAGES, LANG; LANGUAGE
// too), from the catalogue that the build compiles with msgfmt; the Windows
// console program has the same catalogue's texts compiled in and speaks
// Japanese on a code page 932 system. The window's texts are not these:
// the window stays Japanese.
//
// A new message: write it in English inside Tr("...") where it is shown, or
// TrNoop("...") in a table that is translated where it is shown; put its
// operands in as {1}, {2} (COutput::WriteMessage fills them) so that a
// translation may order them otherwise; then give its Japanese in
// po/ja.po. The test CliCatalogue.EveryMessageIsTranslated fails while a
// message has none.
#pragma once

#include <string>
#include <vector>

// The text in the user's language, as TextKind::program bytes.
const char* Tr(const char* english);

// Marks a text for the catalogue without translating it here.
#define TrNoop(english) english

// Chooses the language for the rest of the process; before any Tr.
void ChooseMessageLanguage();

// Whether the messages are Japanese: the window's own texts (its counts'
// labels, the file errors' kinds) are then shown as the window shows them.
bool MessagesInJapanese();

// A message cut at its operands {1}, {2}, ...: literal texts (operand 0)
// and the operands' numbers, in the message's order. A brace that names no
// operand of the `operands` given stays text.
struct MessagePiece {
  std::string text;
  size_t operand;
};
std::vector<MessagePiece> SplitMessage(const std::string& message, size_t operands);
// The message with its operands put in, all of them program texts.
std::string FillMessage(const std::string& message, const std::vector<std::string>& operands);

// The system's own words for one of its error numbers (POSIX: errno's
// text; Windows: the error code).
std::string SystemErrorText(long error);
