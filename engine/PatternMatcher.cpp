#include "PatternMatcher.h"

#include <oniguruma.h>

#include <cstring>

namespace {

OnigEncoding EncodingOf(CharRule rule) {
  switch (rule) {
    case CharRule::cp932:
      return ONIG_ENCODING_SJIS;
    case CharRule::utf8:
      return ONIG_ENCODING_UTF8;
    case CharRule::bytes:
    case CharRule::system:
      break;
  }
  return ONIG_ENCODING_ASCII;
}

void InitializeOnce() {
  static const bool initialized = [] {
    OnigEncoding encodings[] = {ONIG_ENCODING_SJIS, ONIG_ENCODING_UTF8, ONIG_ENCODING_ASCII};
    onig_initialize(encodings, sizeof encodings / sizeof encodings[0]);
    return true;
  }();
  (void)initialized;
}

// The name as Oniguruma may read it. Oniguruma takes a text to be valid in
// its encoding; a name need not be: a byte that begins no UTF-8 sequence is
// a character of its own by the names' rule, and so is a code page 932 lead
// byte at the very end, or one with a byte after it that can be no second
// byte (below 0x40, 0x7F, above 0xFC), which Oniguruma would take for a
// character of its own. Each such one stands in the searched text as one
// placeholder character that no name typed in that character set holds (a
// Unicode noncharacter; a code page 932 code that is not assigned), so that
// it is matched as one character, as `.` or a negated class would, and
// offsets are mapped back. Every other name is searched as it is.
class CSearchText {
 public:
  CSearchText(const CString& name, CharRule rule) : m_name(name) {
    const char* text = name.GetString();
    const int length = name.GetLength();
    const char* placeholder = rule == CharRule::utf8 ? "\xEF\xB7\x90" : "\x85\x40";
    bool odd = false;
    for (int pos = 0; pos < length && !odd; pos += CharSizeAtBy(rule, text, length, pos)) {
      odd = IsOdd(rule, text, length, pos);
    }
    if (!odd) return;
    m_toName.reserve(static_cast<size_t>(length) + 8);
    m_toText.assign(static_cast<size_t>(length) + 1, -1);
    for (int pos = 0; pos < length;) {
      int size = CharSizeAtBy(rule, text, length, pos);
      if (pos + size > length) size = length - pos;
      m_toText[static_cast<size_t>(pos)] = static_cast<int>(m_text.size());
      const std::string piece = IsOdd(rule, text, length, pos) ? placeholder : std::string(text + pos, size);
      for (size_t i = 0; i < piece.size(); ++i) m_toName.push_back(pos);
      m_text += piece;
      pos += size;
    }
    m_toText[static_cast<size_t>(length)] = static_cast<int>(m_text.size());
    m_toName.push_back(length);
  }

  // A character the encoding would not take as the rule takes it.
  static bool IsOdd(CharRule rule, const char* text, int length, int pos) {
    const unsigned char byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) return false;
    const int size = CharSizeAtBy(rule, text, length, pos);
    if (rule == CharRule::utf8) return size == 1;
    if (rule != CharRule::cp932 || size == 1) return false;
    if (pos + size > length) return true;
    const unsigned char trail = static_cast<unsigned char>(text[pos + 1]);
    return trail < 0x40 || trail == 0x7F || trail > 0xFC;
  }

  const unsigned char* Begin() const { return Bytes(); }
  const unsigned char* End() const { return Bytes() + Length(); }
  int TextOffset(int nameOffset) const {
    return m_toText.empty() ? nameOffset : m_toText[static_cast<size_t>(nameOffset)];
  }
  int NameOffset(int textOffset) const {
    return m_toName.empty() ? textOffset : m_toName[static_cast<size_t>(textOffset)];
  }

 private:
  const unsigned char* Bytes() const {
    return reinterpret_cast<const unsigned char*>(m_toName.empty() ? m_name.GetString() : m_text.c_str());
  }
  size_t Length() const { return m_toName.empty() ? static_cast<size_t>(m_name.GetLength()) : m_text.size(); }

  const CString& m_name;
  std::string m_text;
  std::vector<int> m_toName;  // empty: the name itself is searched
  std::vector<int> m_toText;
};

bool IsValidIn(CharRule rule, const CString& text) {
  for (int pos = 0; pos < text.GetLength(); pos += CharSizeAtBy(rule, text.GetString(), text.GetLength(), pos)) {
    if (CSearchText::IsOdd(rule, text.GetString(), text.GetLength(), pos)) return false;
  }
  return true;
}

struct RegionDeleter {
  void operator()(OnigRegion* region) const { onig_region_free(region, 1); }
};

}  // namespace

struct CPatternMatcher::Regex {
  ~Regex() {
    if (regex != nullptr) onig_free(regex);
  }
  OnigRegex regex = nullptr;
};

CPatternMatcher::CPatternMatcher() = default;
CPatternMatcher::~CPatternMatcher() = default;

bool CPatternMatcher::Compile(const CString& search, const CString& replacement, const Settings& settings,
                              CMatcherRefusal& refusal) {
  using Fault = CMatcherRefusal::Fault;
  InitializeOnce();
  m_rule = settings.rule;
  if (!IsValidIn(m_rule, search) || !IsValidIn(m_rule, replacement)) {
    refusal.fault = IsValidIn(m_rule, search) ? Fault::replacementNotValid : Fault::searchNotValid;
    return false;
  }
  OnigCompileInfo info = {};
  info.num_of_elements = 5;
  info.pattern_enc = EncodingOf(m_rule);
  info.target_enc = info.pattern_enc;
  info.syntax = settings.regex ? ONIG_SYNTAX_PERL_NG : ONIG_SYNTAX_ASIS;
  // Groups are numbered whether they have names or not; \d is 0 to 9 in
  // every character set.
  info.option = ONIG_OPTION_CAPTURE_GROUP | ONIG_OPTION_DIGIT_IS_ASCII;
  if (settings.ignoreCase) info.option |= ONIG_OPTION_IGNORECASE;
  // Simple case folding: one character for one (no "ss" for the sharp s),
  // so that a match of a name is always as many characters as the text.
  info.case_fold_flag = 0;
  m_regex = std::make_unique<Regex>();
  OnigErrorInfo errorInfo = {};
  const auto* pattern = reinterpret_cast<const OnigUChar*>(search.GetString());
  const int result = onig_new_deluxe(&m_regex->regex, pattern, pattern + search.GetLength(), &info, &errorInfo);
  if (result != ONIG_NORMAL) {
    m_regex->regex = nullptr;
    OnigUChar message[ONIG_MAX_ERROR_MESSAGE_LEN];
    onig_error_code_to_str(message, result, &errorInfo);
    refusal.fault = Fault::patternNotValid;
    refusal.detail = reinterpret_cast<const char*>(message);
    return false;
  }
  m_regexMode = settings.regex;
  m_variables = settings.variables;
  if (!settings.regex) {
    m_replacement.SetLiteral(replacement, m_rule);
    return true;
  }
  return ReadReplacement(replacement, refusal);
}

int CPatternMatcher::GroupByName(const std::string& name) const {
  const auto* begin = reinterpret_cast<const OnigUChar*>(name.data());
  const int number = onig_name_to_backref_number(m_regex->regex, begin, begin + name.size(), nullptr);
  return number > 0 ? number : -1;
}

CPatternGroups CPatternMatcher::Groups() const {
  CPatternGroups groups;
  if (!m_regexMode || m_regex == nullptr || m_regex->regex == nullptr) return groups;
  groups.count = onig_number_of_captures(m_regex->regex);
  groups.byName = [this](const std::string& name) { return GroupByName(name); };
  return groups;
}

bool CPatternMatcher::ReadReplacement(const CString& replacement, CMatcherRefusal& refusal) {
  using Fault = CMatcherRefusal::Fault;
  using Reason = CReplacementRefusal::Fault;
  const CReplacement::Syntax syntax = m_variables ? CReplacement::Syntax::full : CReplacement::Syntax::groups;
  if (m_replacement.Parse(replacement, m_rule, syntax, Groups(), refusal.replacement)) return true;
  const CReplacementRefusal& reason = refusal.replacement;
  refusal.detail = reason.detail;
  refusal.groups = reason.groups;
  // The groups' syntax refuses only these (an unclosed brace there is a
  // "${"); the full one also the rest.
  const bool dollarBrace = reason.fault == Reason::unclosedBrace &&
                           replacement.str().compare(static_cast<size_t>(reason.position), 2, "${") == 0;
  refusal.fault = reason.fault == Reason::groupBeyond   ? Fault::groupBeyond
                  : reason.fault == Reason::groupName   ? Fault::groupName
                  : dollarBrace                         ? Fault::unclosedBrace
                  : reason.fault == Reason::strayDollar ? Fault::strayDollar
                                                        : Fault::replacementSyntax;
  return false;
}

bool CPatternMatcher::FindFrom(const CString& name, int from, CNameMatch& match) const {
  const CSearchText text(name, m_rule);
  const std::unique_ptr<OnigRegion, RegionDeleter> region(onig_region_new());
  const OnigUChar* start = text.Begin() + text.TextOffset(from);
  // A search that ends in an error (a pattern past the engine's limits on
  // this name) finds nothing, as a mismatch does.
  if (onig_search(m_regex->regex, text.Begin(), text.End(), start, text.End(), region.get(), ONIG_OPTION_NONE) < 0) {
    return false;
  }
  match.groups.assign(static_cast<size_t>(region->num_regs), {-1, -1});
  for (int i = 0; i < region->num_regs; ++i) {
    if (region->beg[i] < 0) continue;
    match.groups[static_cast<size_t>(i)] = {text.NameOffset(region->beg[i]), text.NameOffset(region->end[i])};
  }
  match.start = match.groups[0].first;
  match.end = match.groups[0].second;
  return true;
}

CString CPatternMatcher::Replacement(const CString& name, const CNameMatch& match) const {
  // A literal's text and the groups' syntax need no file's facts and never
  // fail.
  std::string result;
  NameFault fault = NameFault::none;
  m_replacement.Expand(name, match, CFileFacts(), result, fault);
  return CString(std::move(result));
}

int CPatternMatcher::CharSizeAt(const CString& name, int pos) const {
  return CharSizeAtBy(m_rule, name.GetString(), name.GetLength(), pos);
}
