// libFuzzer target: the command line's matcher (CPatternMatcher) on any
// pattern and any name, valid in the names' character set or not. Every
// match it finds, and every group of it, begins and ends where a character
// begins by the names' rule, within the name and at or after where the
// search began; and the whole substitution ends, on every name.
//
// Input: one mode byte (bits 0-1: the rule, cp932, utf-8 or bytes; bit 2:
// --regex; bit 3: --ignore-case; bit 4: --all), then the pattern and the
// name, separated by a zero byte.

#include <oniguruma.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Matcher.h"
#include "PatternMatcher.h"

namespace {

void Fail(const char* what, int value) {
  std::fprintf(stderr, "matcher fuzz: %s (%d)\n", what, value);
  std::abort();
}

// Where characters begin by `rule`, and the end.
std::vector<bool> CharacterStarts(CharRule rule, const std::string& text) {
  std::vector<bool> starts(text.size() + 1, false);
  const int length = static_cast<int>(text.size());
  for (int pos = 0; pos < length; pos += CharSizeAtBy(rule, text.data(), length, pos)) {
    starts[static_cast<size_t>(pos)] = true;
  }
  starts[text.size()] = true;
  return starts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 512) return 0;
  static const bool limited = [] {
    // A pattern that backtracks without end is refused by the engine's own
    // limit; a small one keeps each input within the fuzzer's time.
    onig_set_retry_limit_in_match(200000);
    return true;
  }();
  (void)limited;
  const CharRule rules[] = {CharRule::cp932, CharRule::utf8, CharRule::bytes, CharRule::cp932};
  CPatternMatcher::Settings settings;
  settings.rule = rules[data[0] & 3];
  settings.regex = (data[0] & 4) != 0;
  settings.ignoreCase = (data[0] & 8) != 0;
  const bool all = (data[0] & 16) != 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t zero = rest.find('\0');
  if (zero == std::string::npos || zero == 0) return 0;
  const std::string pattern = rest.substr(0, zero);
  const std::string name = rest.substr(zero + 1);
  if (name.find('\0') != std::string::npos) return 0;

  CPatternMatcher matcher;
  CMatcherRefusal refusal;
  if (!matcher.Compile(pattern, "<$0>", settings, refusal)) return 0;
  const std::vector<bool> starts = CharacterStarts(settings.rule, name);
  const int length = static_cast<int>(name.size());
  for (int from = 0; from <= length; ++from) {
    if (!starts[static_cast<size_t>(from)]) continue;
    CNameMatch match;
    if (!matcher.FindFrom(name, from, match)) continue;
    if (match.start < from || match.end < match.start || match.end > length) Fail("match out of place", from);
    for (const auto& group : match.groups) {
      if (group.first < 0) continue;
      if (group.second < group.first || group.second > length) Fail("group out of place", group.first);
      if (!starts[static_cast<size_t>(group.first)] || !starts[static_cast<size_t>(group.second)]) {
        Fail("a match or group inside a character", group.first);
      }
    }
  }
  CString newName;
  SubstituteMatches(matcher, name, all, newName);
  return 0;
}
