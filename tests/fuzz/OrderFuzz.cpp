// libFuzzer target: the natural order (CompareNatural) is a strict weak
// ordering, total on distinct names, in every name encoding: for three
// names from the input, irreflexive, antisymmetric, transitive, and equal
// only for equal bytes; and a sort of them agrees with every pair.
//
// Input: one byte choosing the characters (bytes, code page 932, UTF-8),
// then three names separated by zero bytes.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "plan/NaturalOrder.h"

namespace {

constexpr size_t kMaxInput = 256;

int Sign(int value) { return (value > 0) - (value < 0); }

std::string Escaped(const CString& name) {
  std::string out;
  for (const unsigned char c : name.str()) {
    char hex[8];
    std::snprintf(hex, sizeof hex, c > 0x20 && c < 0x7F && c != '\\' ? "%c" : "\\x%02X", c);
    out += hex;
  }
  return out;
}

[[noreturn]] void Fail(const char* what, CharRule rule, const CString& a, const CString& b) {
  std::fprintf(stderr, "order: %s (rule %d)\n  \"%s\"\n  \"%s\"\n", what, static_cast<int>(rule), Escaped(a).c_str(),
               Escaped(b).c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > kMaxInput) return -1;
  const CharRule rules[] = {CharRule::bytes, CharRule::cp932, CharRule::utf8};
  const CharRule rule = rules[data[0] % 3];
  std::vector<std::string> parts(3);
  size_t part = 0;
  for (size_t i = 1; i < size && part < 3; ++i) {
    if (data[i] == 0) {
      ++part;
    } else {
      parts[part].push_back(static_cast<char>(data[i]));
    }
  }
  const std::vector<CString> names = {CString(parts[0]), CString(parts[1]), CString(parts[2])};
  for (const CString& a : names) {
    if (CompareNatural(rule, a, a) != 0) Fail("a name is not equal to itself", rule, a, a);
    for (const CString& b : names) {
      const int ab = Sign(CompareNatural(rule, a, b));
      if (ab != -Sign(CompareNatural(rule, b, a))) Fail("not antisymmetric", rule, a, b);
      if ((ab == 0) != (a == b)) Fail("equal without equal bytes", rule, a, b);
      for (const CString& c : names) {
        if (ab < 0 && CompareNatural(rule, b, c) < 0 && CompareNatural(rule, a, c) >= 0) Fail("not transitive", rule, a, c);
      }
    }
  }
  std::vector<CString> sorted = names;
  std::stable_sort(sorted.begin(), sorted.end(), CNaturalOrder(rule));
  for (size_t i = 0; i + 1 < sorted.size(); ++i) {
    if (CompareNatural(rule, sorted[i], sorted[i + 1]) > 0) Fail("sorted out of order", rule, sorted[i], sorted[i + 1]);
  }
  return 0;
}
