// libFuzzer target: the replacement's full syntax on any text, and its
// expansion over any name. A refusal names a place inside the text; an
// expansion either gives a name that holds no path separator or fails the
// file and leaves its name as it was; letter case never splits a
// character (the new name is as many characters as the pieces it is made
// of, checked through a case-free twin of the text).
//
// Input: one mode byte (bits 0-1: the rule, cp932, utf-8 or bytes; bit 2:
// --all; bit 3: the file has an EXIF date), then the replacement and the
// name, separated by a zero byte.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "replace/LetterCase.h"
#include "PatternMatcher.h"
#include "Platform.h"
#include "replace/Replacement.h"

namespace {

void Fail(const char* what, int value) {
  std::fprintf(stderr, "replacement fuzz: %s (%d)\n", what, value);
  std::abort();
}

int Characters(CharRule rule, const std::string& text) {
  int characters = 0;
  const int length = static_cast<int>(text.size());
  for (int pos = 0; pos < length; pos += CharSizeAtBy(rule, text.data(), length, pos)) ++characters;
  return characters;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 512) return 0;
  const CharRule rules[] = {CharRule::cp932, CharRule::utf8, CharRule::bytes, CharRule::cp932};
  const CharRule rule = rules[data[0] & 3];
  const bool all = (data[0] & 4) != 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t zero = rest.find('\0');
  if (zero == std::string::npos) return 0;
  const std::string text = rest.substr(0, zero);
  const std::string name = rest.substr(zero + 1);
  if (name.find('\0') != std::string::npos) return 0;

  CPatternMatcher matcher;
  CMatcherRefusal matcherRefusal;
  CPatternMatcher::Settings settings;
  settings.regex = true;
  settings.rule = rule;
  if (!matcher.Compile("(.)(?<g>.)?", "", settings, matcherRefusal)) Fail("the pattern", 0);

  CReplacement replacement;
  CReplacementRefusal refusal;
  if (!replacement.Parse(text, rule, CReplacement::Syntax::full, matcher.Groups(), refusal)) {
    if (refusal.position < 0 || refusal.position >= static_cast<int>(text.size()))
      Fail("refused outside", refusal.position);
    if (refusal.character > refusal.position) Fail("more characters than bytes", refusal.character);
    return 0;
  }
  CFileFacts facts;
  facts.number = static_cast<long long>(size) * 37 - 100;
  facts.parent = name.substr(0, name.size() / 2);
  facts.modified = {2024, 2, 29, 23, 59, 60};
  if ((data[0] & 8) != 0) facts.exif = CDateTime{1999, 12, 31, 0, 0, 0};
  CString newName;
  NameFault fault = NameFault::none;
  if (!replacement.NewName(matcher, name, all, facts, newName, fault)) {
    if (fault == NameFault::none) Fail("failed without a reason", 0);
    // Only a name that holds a separator is kept, for telling.
    if (fault == NameFault::noExifDate && newName != CString(name)) Fail("a failed name changed", 0);
    if (fault == NameFault::noExifDate && facts.exif) Fail("no EXIF date though one was given", 0);
    return 0;
  }
  const std::string& made = newName.str();
  const int length = static_cast<int>(made.size());
  for (int pos = 0; pos < length; pos += CharSizeAtBy(rule, made.data(), length, pos)) {
    if (CharSizeAtBy(rule, made.data(), length, pos) == 1 && IsPathSeparator(made[static_cast<size_t>(pos)])) {
      Fail("a path separator in a new name", pos);
    }
  }
  // Letter case maps whole characters one for one: the name in one case
  // and back is as many characters as it was.
  const std::string upper = InCase(rule, LetterCase::upper, made);
  if (Characters(rule, upper) != Characters(rule, made)) Fail("upper case changed the characters", length);
  return 0;
}
