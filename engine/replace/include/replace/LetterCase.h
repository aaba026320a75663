// Letter case by whole characters of the names' encoding, for the
// replacement's \U \L \u \l: ASCII letters in every encoding; with UTF-8
// names every letter by Unicode's simple case mappings (one character for
// one, so `ß` stays `ß` in upper case); in code page 932 no byte of a
// double-byte character ever changes (ナ is 83 69, whose 69 is an `i`),
// and the full-width letters (Ａ, ａ) stay as they are, as --ignore-case
// takes them there.
#pragma once

#include <string>

#include "Mbcs.h"

enum class LetterCase {
  upper,
  lower,
  // Title case: what \u makes of a letter (`ǆ` becomes `ǅ`, not `Ǆ`); for
  // every other letter the same as upper.
  title,
};

// Appends the character of `text` that begins at `pos`, in `letterCase`, to
// `out`, and returns its size in `text` (what is not a letter, and a byte
// that begins no character of the rule, is appended as it is). `rule` is
// bytes, cp932 or utf8.
int AppendInCase(CharRule rule, LetterCase letterCase, const char* text, int length, int pos, std::string& out);

// The whole text in `letterCase`, character by character.
std::string InCase(CharRule rule, LetterCase letterCase, const std::string& text);

// A Unicode scalar value in `letterCase` by the simple mappings.
char32_t CodePointInCase(char32_t code, LetterCase letterCase);
