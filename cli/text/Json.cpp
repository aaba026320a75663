/*
 * Writes text as a quoted JSON string and raw bytes as base64, both in plain ASCII. The string is
 * built in one pass that decodes each UTF-8 character to its code point and escapes what is not
 * printable ASCII.
 */
#include "Json.h"

#include <cstdint>
#include <cstdio>

namespace {

void AppendUnit(uint32_t unit, std::string& out) {
  char escape[8];
  std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(unit));
  out += escape;
}

}  // namespace

std::string JsonString(const std::string& utf8) {
  std::string out = "\"";
  for (size_t pos = 0; pos < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[pos]);
    if (lead < 0x80) {
      if (lead == '"' || lead == '\\') {
        out += '\\';
        out += static_cast<char>(lead);
      } else if (lead < 0x20 || lead == 0x7F) {
        AppendUnit(lead, out);
      } else {
        out += static_cast<char>(lead);
      }
      ++pos;
      continue;
    }
    // Well-formed UTF-8, as the converters give it; a stray byte stands for
    // U+FFFD.
    const size_t size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // The mask keeps the lead byte's own bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    uint32_t codePoint = size == 1 ? 0xFFFD : lead & (0x7F >> size);
    for (size_t i = 1; i < size; ++i) {
      // Bytes missing at the end count as 0, so a cut sequence is not read past the text.
      const unsigned char next = pos + i < utf8.size() ? static_cast<unsigned char>(utf8[pos + i]) : 0;
      codePoint = (codePoint << 6) | (next & 0x3F);
    }
    if (codePoint > 0xFFFF) {
      // U+1F600 leaves 0xF600: its upper part 0x3D gives D83D, its lower ten bits 0x200 give DE00.
      codePoint -= 0x10000;
      AppendUnit(0xD800 + (codePoint >> 10), out);
      AppendUnit(0xDC00 + (codePoint & 0x3FF), out);
    } else {
      AppendUnit(codePoint, out);
    }
    pos += size;
  }
  return out + "\"";
}

std::string Base64(const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t pos = 0; pos < bytes.size(); pos += 3) {
    // Three bytes make 24 bits, written as four digits of 6. The single byte 41 gives 0x410000,
    // digits 16 and 16, hence "QQ==".
    uint32_t group = static_cast<uint32_t>(static_cast<unsigned char>(bytes[pos])) << 16;
    if (pos + 1 < bytes.size()) group |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[pos + 1])) << 8;
    if (pos + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[pos + 2]);
    out += kDigits[(group >> 18) & 0x3F];
    out += kDigits[(group >> 12) & 0x3F];
    out += pos + 1 < bytes.size() ? kDigits[(group >> 6) & 0x3F] : '=';
    out += pos + 2 < bytes.size() ? kDigits[group & 0x3F] : '=';
  }
  return out;
}
