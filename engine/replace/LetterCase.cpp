/*
 * Puts text into upper, lower or title case one character at a time, for byte, code page 932 and
 * UTF-8 text. InCase walks the text and AppendInCase takes one character: a single byte changes by
 * the ASCII rule, a longer UTF-8 one is decoded, mapped through the run table and encoded again,
 * and any other is copied. The walk moves on by the bytes read, as a mapped character can be
 * longer or shorter than its source.
 */
#include "replace/LetterCase.h"

namespace {

// The characters first, first + stride and so on, count of them, which share the offsets to add
// for each case; a stride of 2 suits alphabets whose capital and small letters alternate.
struct CaseRun {
  char32_t first;
  int count;
  int stride;
  int upper;
  int lower;
  int title;
};

#include "CaseTable.inc"

// The run that holds `code`, or null.
const CaseRun* RunOf(char32_t code) {
  const int size = static_cast<int>(sizeof kCaseRuns / sizeof kCaseRuns[0]);
  int low = 0;
  int high = size;  // the first run that starts above `code`
  while (low < high) {
    const int middle = (low + high) / 2;
    if (kCaseRuns[middle].first <= code) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  // low - 1 is the last run that starts at or before code. With strides above 1 runs can
  // interleave, so an earlier one may hold a code that this one skips; up to kCaseRunLookBack more
  // are tried.
  for (int index = low - 1; index >= 0 && index >= low - 1 - kCaseRunLookBack; --index) {
    const CaseRun& run = kCaseRuns[index];
    const char32_t offset = code - run.first;
    if (offset % static_cast<char32_t>(run.stride) == 0 &&
        offset / static_cast<char32_t>(run.stride) < static_cast<char32_t>(run.count)) {
      return &run;
    }
  }
  return nullptr;
}

char AsciiInCase(char c, LetterCase letterCase) {
  if (letterCase == LetterCase::lower) return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The size must be 2 to 4: any value but 2 or 3 reads four bytes. For example C3 A9 gives 3 << 6 |
// 0x29, which is E9.
char32_t DecodeUtf8(const unsigned char* bytes, int size) {
  if (size == 2) return (char32_t{bytes[0]} & 0x1F) << 6 | (bytes[1] & 0x3F);
  if (size == 3) return (char32_t{bytes[0]} & 0x0F) << 12 | (char32_t{bytes[1]} & 0x3F) << 6 | (bytes[2] & 0x3F);
  return (char32_t{bytes[0]} & 0x07) << 18 | (char32_t{bytes[1]} & 0x3F) << 12 | (char32_t{bytes[2]} & 0x3F) << 6 |
         (bytes[3] & 0x3F);
}

void AppendUtf8(char32_t code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | code >> 18);
    out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

char32_t CodePointInCase(char32_t code, LetterCase letterCase) {
  const CaseRun* run = RunOf(code);
  if (run == nullptr) return code;
  const int offset = letterCase == LetterCase::upper   ? run->upper
                     : letterCase == LetterCase::lower ? run->lower
                                                       : run->title;
  return static_cast<char32_t>(static_cast<long>(code) + offset);
}

int AppendInCase(CharRule rule, LetterCase letterCase, const char* text, int length, int pos, std::string& out) {
  int size = CharSizeAtBy(rule, text, length, pos);
  if (pos + size > length) size = length - pos;
  if (size == 1) {
    // A single byte is a letter only in ASCII: code page 932's half-width
    // katakana and a byte that begins no UTF-8 character have no case.
    out += AsciiInCase(text[pos], letterCase);
  } else if (rule == CharRule::utf8) {
    AppendUtf8(CodePointInCase(DecodeUtf8(reinterpret_cast<const unsigned char*>(text) + pos, size), letterCase), out);
  } else {
    out.append(text + pos, static_cast<size_t>(size));
  }
  return size;
}

std::string InCase(CharRule rule, LetterCase letterCase, const std::string& text) {
  std::string out;
  out.reserve(text.size());
  const int length = static_cast<int>(text.size());
  for (int pos = 0; pos < length;) pos += AppendInCase(rule, letterCase, text.data(), length, pos, out);
  return out;
}
