/*
 * Splits byte strings into characters by one process-wide rule, so that a path scan does not take
 * the second byte of a character for a separator. CharSizeAt settles bytes below 0x80 itself and
 * comes here for the rest. The scans start at 0 and step by whole characters, because a start
 * inside a character could be misread. The rule is a plain global, so setting it changes how each
 * later scan splits the same bytes.
 */
#include "Mbcs.h"

#include <strings.h>

#include <algorithm>

#include "Platform.h"

namespace {

CharRule g_rule = CharRule::system;

bool IsCp932LeadByte(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

bool IsContinuation(unsigned char byte) { return byte >= 0x80 && byte <= 0xBF; }

// The length of the well-formed UTF-8 sequence at `pos` (RFC 3629: no
// overlong forms, no surrogates, nothing above U+10FFFF), or 1.
int Utf8SequenceSize(const unsigned char* text, int length, int pos) {
  const unsigned char lead = text[pos];
  int size = 0;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  if (lead >= 0xC2 && lead <= 0xDF) {
    size = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    size = 3;
    // E0 9F BF would spell U+07FF, which two bytes already hold, so after E0 the second byte
    // starts at A0; ED A0 80 would spell the surrogate U+D800, so after ED it ends at 9F.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    size = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 1;
  }
  // A sequence cut off by the end counts byte by byte, and the reads below stay within the text.
  if (pos + size > length) return 1;
  if (text[pos + 1] < low || text[pos + 1] > high) return 1;
  for (int i = 2; i < size; ++i) {
    if (!IsContinuation(text[pos + i])) return 1;
  }
  return size;
}

}  // namespace

void SetCharRule(CharRule rule) { g_rule = rule; }

CharRule CharRuleOfCharset(const char* name) {
  if (!name) return CharRule::bytes;
  const char* const kShiftJis[] = {"SJIS", "SHIFT_JIS", "SHIFT-JIS", "CP932", "WINDOWS-31J", "MS_KANJI"};
  for (const char* alias : kShiftJis) {
    if (strcasecmp(name, alias) == 0) return CharRule::cp932;
  }
  if (strcasecmp(name, "UTF-8") == 0 || strcasecmp(name, "UTF8") == 0) return CharRule::utf8;
  return CharRule::bytes;
}

int MultiByteCharSizeAt(const char* text, int length, int pos) { return CharSizeAtBy(g_rule, text, length, pos); }

int CharSizeAtBy(CharRule rule, const char* text, int length, int pos) {
  const unsigned char byte = static_cast<unsigned char>(text[pos]);
  switch (rule) {
    case CharRule::bytes:
      return 1;
    case CharRule::cp932:
      return IsCp932LeadByte(byte) ? 2 : 1;
    case CharRule::utf8:
      return Utf8SequenceSize(reinterpret_cast<const unsigned char*>(text), length, pos);
    case CharRule::system:
      break;
  }
  // Only `system` gets here; the platform's own test decides.
  return IsLeadByte(byte) ? 2 : 1;
}

CharRule ResolvedCharRule() { return g_rule == CharRule::system ? SystemCharRule() : g_rule; }

int LastCharStart(const char* text, int length) {
  int last = -1;
  // A double-byte lead byte at the very end moves `pos` past `length`, which ends the loop with
  // `last` still on that byte.
  for (int pos = 0; pos < length; pos += CharSizeAt(text, length, pos)) last = pos;
  return last;
}

int LastPartStart(const char* path, int length) {
  int start = 0;
  for (int pos = 0; pos < length; pos += CharSizeAt(path, length, pos)) {
    if (IsPathSeparator(path[pos])) start = pos + 1;
  }
  return start;
}

int LengthWithoutEndSeparators(const char* path, int length, int keep) {
  int end = 0;  // just behind the last character that is no separator
  for (int pos = 0; pos < length; pos += CharSizeAt(path, length, pos)) {
    // The cap is for a lead byte at the very end, which counts 2. With `keep` 1, "a//" gives 1,
    // and "/" leaves `end` at 0 but still returns 1.
    if (!IsPathSeparator(path[pos])) end = std::min(length, pos + CharSizeAt(path, length, pos));
  }
  return std::max(end, std::min(keep, length));
}

CharRule CharRuleOfEncodingName(const std::string& encoding) {
  if (encoding == "cp932") return CharRule::cp932;
  if (encoding == "utf-8") return CharRule::utf8;
  if (encoding == "bytes") return CharRule::bytes;
  // The system's own, by name or unnamed; another code page a byte a
  // character, as a single-byte one is.
  return EncodingNamesTheSameHere(encoding) ? ResolvedCharRule() : CharRule::bytes;
}
