// Where characters begin in the system's multibyte code page.
#pragma once

// True when `byte` is the first byte of a double-byte character.
// Windows: the system's ANSI code page. POSIX: code page 932 when the
// locale's character set is Shift_JIS/CP932, otherwise every byte is a
// character of its own.
bool IsLeadByte(unsigned char byte);

// Size of the character that begins at `pos`: 2 for a lead byte, else 1.
// A lead byte at the very end still counts 2, so callers stop at `length`.
inline int CharSizeAt(const char* text, int /*length*/, int pos) {
  return IsLeadByte(static_cast<unsigned char>(text[pos])) ? 2 : 1;
}

// Position where the last character of `text` begins, or -1 when empty.
int LastCharStart(const char* text, int length);

// POSIX only, a test seam: decides the code page instead of the locale
// (932, or 0 for one byte per character). The Windows build follows the
// system and has no such switch.
void OverrideCodePageForTests(unsigned codePage);
