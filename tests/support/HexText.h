// Bytes as hexadecimal pairs ("83 69"), for failure messages that must show
// exactly which bytes a name holds.
#pragma once

#include <string>

inline std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (const char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    if (!hex.empty()) hex += ' ';
    hex += kDigits[value >> 4];
    hex += kDigits[value & 0xF];
  }
  return hex;
}
