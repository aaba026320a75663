// Where characters begin in a byte string: the rule that searches and path
// scans follow.
#pragma once

#include <string>

// The rules by which the bytes of a text are told apart into characters.
enum class CharRule {
  // The system's: Windows, the ANSI code page's lead bytes; POSIX, code
  // page 932 when the locale's character set is Shift_JIS/CP932, otherwise
  // every byte a character of its own.
  system,
  // Every byte a character of its own.
  bytes,
  // Code page 932: a lead byte 0x81 to 0x9F or 0xE0 to 0xFC and the byte
  // after it.
  cp932,
  // UTF-8: one whole well-formed sequence; a byte that begins none stands
  // alone.
  utf8,
};

// The rule for the rest of the process, in place of the system's; a front
// end that knows the names' character set (the command line's
// --name-encoding) chooses it once, before any pass.
void SetCharRule(CharRule rule);

// The character set of every name and path that the framework's file calls
// take and give, for the rest of the process, chosen once by a front end
// that chooses (the command line's --name-encoding), with the rule of its
// characters; `rule` is cp932 or utf8 (`system` goes back to the system's,
// as a test that chose one does). POSIX names are bytes in any set:
// only the rule changes. Windows names are characters: every path is
// converted between the set and the system's own names, so that UTF-8
// reaches every name the file system holds, and paths of any length. A
// program that never chooses (the window) names files in the system code
// page through the ANSI calls.
void ChooseNameCharset(CharRule rule);

// The rule of a character set by its name as the C library or iconv spell
// it: code page 932 for Shift_JIS and its aliases, UTF-8 for UTF-8, every
// other one byte by byte.
CharRule CharRuleOfCharset(const char* name);

// The system rule's test: true when `byte` is the first byte of a
// double-byte character.
bool IsLeadByte(unsigned char byte);

// The system rule as bytes, cp932 or utf8 where it is one of those;
// `system` otherwise.
CharRule SystemCharRule();

// Size of a character that begins with a byte of 0x80 or above, by the
// chosen rule.
int MultiByteCharSizeAt(const char* text, int length, int pos);

// Size of the character that begins at `pos`. By the double-byte rules a
// lead byte at the very end still counts 2, so callers stop at `length`;
// a UTF-8 character is never taken past `length`.
inline int CharSizeAt(const char* text, int length, int pos) {
  // No rule lets a byte below 0x80 begin a longer character.
  if (static_cast<unsigned char>(text[pos]) < 0x80) return 1;
  return MultiByteCharSizeAt(text, length, pos);
}

// The same by a rule given here instead of the chosen one; `rule` is
// bytes, cp932 or utf8.
int CharSizeAtBy(CharRule rule, const char* text, int length, int pos);

// The chosen rule as one of bytes, cp932 and utf8, the system's resolved
// where it is one of those (Windows: the ANSI code page 932, 65001 or a
// single-byte one); `system` where the system's is another double-byte
// code page.
CharRule ResolvedCharRule();

// Position where the last character of `text` begins, or -1 when empty.
int LastCharStart(const char* text, int length);

// Where the last part of a path begins: just behind its last separator
// (IsPathSeparator), judged on characters, so that the second byte of a
// double-byte character (0x5C in 表) is no separator; 0 when it has none.
int LastPartStart(const char* path, int length);

// The length of a path without the separators at its end, judged on
// characters (a double-byte character's 0x5C second byte stays), never
// shorter than `keep` bytes (a root's own separator).
int LengthWithoutEndSeparators(const char* path, int length, int keep);

// Character sets by the names that the history records: "cp932",
// "utf-8", "bytes" (each byte a character of its own), "cpNNNN" (Windows:
// that single-byte code page) and "auto" (the system's, unnamed, as older
// histories hold it).
//
// The chosen rule's set, named so that a reader under another code page
// still knows what the bytes were: "auto" is never the answer.
std::string ChosenEncodingName();
// The rule by which names recorded in `encoding` split into characters.
CharRule CharRuleOfEncodingName(const std::string& encoding);
// Whether a name recorded in `encoding` names the same entry here. POSIX
// names are bytes, the same under any locale; on Windows a name written in
// another character set than the chosen one means other characters here,
// unless it is ASCII or converted first (RecodeNameHere).
bool EncodingNamesTheSameHere(const std::string& encoding);
// A name (or path) recorded in `encoding` in the chosen set. POSIX leaves
// it as it is (bytes name the same entry under any locale); Windows
// converts it, as a name there is its characters. False, with the name
// left as it was, when it has no form in the chosen set.
bool RecodeNameHere(const std::string& encoding, std::string& name);
