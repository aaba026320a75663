/*
 * Compiles a replacement text into a list of pieces once, then expands that list for each match to
 * build a file's new name. Parse checks the syntax and refuses with a position and detail, while
 * SetLiteral takes the text as it stands. NewName hands Expand to the substitution as its
 * callback; Expand turns each piece into text from the match, the name or the file's facts and
 * sends it through a case writer. Parsing has to come first, because Expand relies on group
 * numbers, widths and date formats already checked.
 */
#include "replace/Replacement.h"

#include <cstring>

#include "replace/LetterCase.h"
#include "Platform.h"

namespace {

using Fault = CReplacementRefusal::Fault;

constexpr int kWidestNumber = 32;
// Every letter here except '%' needs a row in FormatDateTime's table; one without a row would pass
// Parse and then come out unexpanded, with its percent sign.
constexpr char kDirectives[] = "YymdHMSj%";

// The size of the character at `pos`, never past the end.
int SizeAt(CharRule rule, const std::string& text, int pos) {
  const int length = static_cast<int>(text.size());
  const int size = CharSizeAtBy(rule, text.data(), length, pos);
  return pos + size > length ? length - pos : size;
}

// The ASCII character at `pos` when it stands alone there, else 0: a byte
// that is part of a longer character is never a brace or a backslash.
char AsciiAt(CharRule rule, const std::string& text, int pos) {
  if (pos >= static_cast<int>(text.size()) || SizeAt(rule, text, pos) != 1) return '\0';
  const char c = text[static_cast<size_t>(pos)];
  return static_cast<unsigned char>(c) < 0x80 ? c : '\0';
}

// The bytes from `from` up to `to`.
std::string Part(const std::string& text, int from, int to) {
  return text.substr(static_cast<size_t>(from), static_cast<size_t>(to) - static_cast<size_t>(from));
}

// Turns a byte position into a count of the characters that begin before it, so a refusal can
// point at a character even after multibyte text.
int CharacterIndex(CharRule rule, const std::string& text, int position) {
  int characters = 0;
  for (int pos = 0; pos < position; pos += SizeAt(rule, text, pos)) ++characters;
  return characters;
}

void AppendNumber(long long number, int width, std::string& out) {
  const bool negative = number < 0;
  // Negating in unsigned arithmetic gives the right magnitude even for the smallest long long,
  // whose positive value does not fit the signed type.
  unsigned long long magnitude =
      negative ? 0ULL - static_cast<unsigned long long>(number) : static_cast<unsigned long long>(number);
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) out += '-';
  // The width counts digits only, not the sign: -5 with width 3 gives -005. A longer number is
  // never cut, and width 0 adds no zeros.
  if (static_cast<int>(digits.size()) < width) out.append(static_cast<size_t>(width) - digits.size(), '0');
  out += digits;
}

// Where the name's extension begins: its last dot that is not its first
// character, or the end.
int ExtensionStart(CharRule rule, const std::string& name) {
  int dot = static_cast<int>(name.size());
  for (int pos = 0; pos < static_cast<int>(name.size()); pos += SizeAt(rule, name, pos)) {
    // Later dots overwrite earlier ones: "a.tar.gz" gives 5, while ".profile" gives 8, its length,
    // since the dot at 0 does not count.
    if (pos > 0 && AsciiAt(rule, name, pos) == '.') dot = pos;
  }
  return dot;
}

// Steps by whole characters, because the second byte of a code page 932 character can have the
// value of a backslash.
bool HoldsSeparator(CharRule rule, const std::string& name) {
  for (int pos = 0; pos < static_cast<int>(name.size()); pos += SizeAt(rule, name, pos)) {
    if (SizeAt(rule, name, pos) == 1 && IsPathSeparator(name[static_cast<size_t>(pos)])) return true;
  }
  return false;
}

// Appends text to an expansion through the letter case that \U \L \u \l
// asked for.
class CCaseWriter {
 public:
  CCaseWriter(CharRule rule, std::string& out) : m_rule(rule), m_out(out) {}

  void Span(bool on, LetterCase letterCase) {
    m_span = on;
    m_spanCase = letterCase;
  }
  // Stays pending across pieces and empty texts until a character is written; a second call before
  // that replaces the first.
  void Next(LetterCase letterCase) {
    m_next = true;
    m_nextCase = letterCase;
  }

  void Append(const std::string& text) {
    if (!m_span && !m_next) {
      m_out += text;
      return;
    }
    const int length = static_cast<int>(text.size());
    for (int pos = 0; pos < length;) {
      if (m_next) {
        m_next = false;
        pos += AppendInCase(m_rule, m_nextCase, text.data(), length, pos, m_out);
      } else if (m_span) {
        pos += AppendInCase(m_rule, m_spanCase, text.data(), length, pos, m_out);
      } else {
        // Only the first character was to change and no span is on, so the rest is copied in one
        // go.
        m_out.append(text, static_cast<size_t>(pos), std::string::npos);
        break;
      }
    }
  }

 private:
  CharRule m_rule;
  std::string& m_out;
  bool m_span = false;
  LetterCase m_spanCase = LetterCase::upper;
  bool m_next = false;
  LetterCase m_nextCase = LetterCase::upper;
};

}  // namespace

std::string FormatDateTime(const std::string& format, const CDateTime& time) {
  const struct {
    char directive;
    int value;
    int width;
  } fields[] = {{'Y', time.year, 4}, {'y', time.year % 100, 2}, {'m', time.month, 2},  {'d', time.day, 2},
                {'H', time.hour, 2}, {'M', time.minute, 2},     {'S', time.second, 2}, {'j', DayOfYear(time), 3}};
  std::string out;
  // Walking by bytes is enough here: '%' is 0x25, which is never part of a longer character in
  // code page 932 or UTF-8.
  for (size_t pos = 0; pos < format.size(); ++pos) {
    if (format[pos] != '%' || pos + 1 == format.size()) {
      out += format[pos];
      continue;
    }
    const char directive = format[++pos];
    bool known = false;
    for (const auto& field : fields) {
      if (field.directive != directive) continue;
      AppendNumber(field.value, field.width, out);
      known = true;
    }
    // "%%" writes one percent sign, and an unlisted directive is written back unchanged, both
    // characters of it. A lone '%' at the end was already copied above.
    if (directive != '%' && !known) out += '%';
    if (!known) out += directive;
  }
  return out;
}

// On success there is at least one piece, and the flags tell which facts the pieces draw on. On a
// refusal reading stops at the first fault and the pieces read so far remain, so the object is to
// be used only after true.
bool CReplacement::Parse(const CString& source, CharRule rule, Syntax syntax, const CPatternGroups& groups,
                         CReplacementRefusal& refusal) {
  using Kind = Piece::Kind;
  const std::string& text = source.str();
  const int length = static_cast<int>(text.size());
  *this = CReplacement();
  m_rule = rule;
  std::string literal;
  auto add = [&](Kind kind, std::string pieceText = std::string(), int value = 0) {
    // Literal text gathered so far must go in first, or it would land behind the piece that
    // followed it in the source.
    if (!literal.empty()) m_pieces.push_back({Kind::text, literal, 0});
    literal.clear();
    m_pieces.push_back({kind, std::move(pieceText), value});
  };
  // Returns false so that a caller can leave with the refusal in one statement. The position is in
  // bytes of the source, and the character is the same place counted in characters.
  auto refuse = [&](Fault fault, int position, std::string detail) {
    refusal.fault = fault;
    refusal.position = position;
    refusal.character = CharacterIndex(rule, text, position);
    refusal.detail = std::move(detail);
    refusal.groups = groups.count;
    return false;
  };
  // A date's FORMAT: only the directives listed, no brace.
  auto readFormat = [&](Kind kind, int start, int end, int brace) {
    if (start >= end) return refuse(Fault::noFormat, brace, std::string());
    for (int pos = start; pos < end; pos += SizeAt(rule, text, pos)) {
      const char c = AsciiAt(rule, text, pos);
      if (c == '{') return refuse(Fault::badFormat, pos, "{");
      if (c != '%') continue;
      const int next = pos + 1;
      // The test for zero comes before strchr, which would otherwise find the string's own
      // terminator and accept a character that is not ASCII.
      if (next >= end || AsciiAt(rule, text, next) == '\0' || !std::strchr(kDirectives, AsciiAt(rule, text, next))) {
        return refuse(Fault::badFormat, pos,
                      text.substr(static_cast<size_t>(pos), next < end ? SizeAt(rule, text, next) + 1U : 1U));
      }
      // Steps onto the directive, and the loop then steps past it; without this the second '%' of
      // "%%" would be read as the start of another directive.
      ++pos;
    }
    add(kind, text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
    return true;
  };
  // What stands between a '{' at `brace` and its '}' at `close`.
  auto readVariable = [&](int brace, int close) {
    const std::string inside = Part(text, brace + 1, close);
    const size_t colon = inside.find(':');
    const std::string word = inside.substr(0, colon);
    // The source position of the first byte after the colon: in "{mtime:%Y}" with the brace at 0
    // the colon is at 5 inside, which gives 7, the '%'.
    const int afterColon = colon == std::string::npos ? close : brace + 1 + static_cast<int>(colon) + 1;
    if (word == "n") {
      if (colon == std::string::npos) {
        // Value 0 means no padding. A written width can never be 0, as it is refused below.
        add(Kind::number, std::string(), 0);
        m_usesNumber = true;
        return true;
      }
      const std::string width = inside.substr(colon + 1);
      const bool digits =
          !width.empty() && width.size() <= 4 && width.find_first_not_of("0123456789") == std::string::npos;
      // At most four digits reach stoi, so it cannot overflow. "{n:03}" gives 3 and writes 7 as
      // 007; an empty or non-numeric width becomes 0 and is refused with the zero ones.
      const int value = digits ? std::stoi(width) : 0;
      if (value < 1 || value > kWidestNumber) return refuse(Fault::badWidth, brace, width);
      add(Kind::number, std::string(), value);
      m_usesNumber = true;
      return true;
    }
    if (word == "mtime" || word == "exif") {
      const Kind kind = word == "mtime" ? Kind::modified : Kind::exif;
      (kind == Kind::modified ? m_usesModified : m_usesExif) = true;
      // Without a colon the start and end are equal, so a bare "{mtime}" is refused as having no
      // format.
      return readFormat(kind, afterColon, colon == std::string::npos ? afterColon : close, brace);
    }
    static const struct {
      const char* name;
      Kind kind;
    } kPlain[] = {{"base", Kind::base}, {"ext", Kind::ext}, {"parent", Kind::parent}};
    for (const auto& plain : kPlain) {
      // The whole inside is compared, not just the word before the colon, so "{base:x}" is an
      // unknown variable.
      if (inside != plain.name) continue;
      add(plain.kind);
      if (plain.kind == Kind::parent) m_usesParent = true;
      return true;
    }
    return refuse(Fault::unknownVariable, brace, inside);
  };

  for (int pos = 0; pos < length;) {
    const int size = SizeAt(rule, text, pos);
    const char c = AsciiAt(rule, text, pos);
    const char next = AsciiAt(rule, text, pos + size);
    const bool full = syntax == Syntax::full;
    // Dollar forms are read in both syntaxes; braces and backslashes are special only in the full
    // one and otherwise fall through to the literal branch.
    if (c == '$') {
      if (next == '$') {
        literal += '$';
        pos += 2;
      } else if (next >= '0' && next <= '9') {
        // Takes a single digit: "$12" is group 1 followed by a literal 2, and group 12 has to be
        // written "${12}".
        const int group = next - '0';
        if (group > groups.count) return refuse(Fault::groupBeyond, pos, std::string(1, next));
        add(Kind::group, std::string(), group);
        pos += 2;
      } else if (next == '{') {
        int close = pos + 2;
        while (close < length && AsciiAt(rule, text, close) != '}') close += SizeAt(rule, text, close);
        if (close >= length) return refuse(Fault::unclosedBrace, pos, std::string());
        const std::string name = Part(text, pos + 2, close);
        int group = -1;
        if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos) {
          // A number of more than four digits is taken as beyond the last group without converting
          // it, which keeps stoi within range.
          group = name.size() > 4 ? groups.count + 1 : std::stoi(name);
          if (group > groups.count) return refuse(Fault::groupBeyond, pos, name);
        } else {
          group = name.empty() || !groups.byName ? -1 : groups.byName(name);
          if (group < 0) return refuse(Fault::groupName, pos, name);
        }
        add(Kind::group, std::string(), group);
        pos = close + 1;
      } else {
        return refuse(Fault::strayDollar, pos, std::string());
      }
    } else if (full && c == '{' && next == '{') {
      literal += '{';
      pos += 2;
    } else if (full && c == '}' && next == '}') {
      literal += '}';
      pos += 2;
    } else if (full && c == '}') {
      return refuse(Fault::strayBrace, pos, std::string());
    } else if (full && c == '{') {
      int close = pos + 1;
      while (close < length && AsciiAt(rule, text, close) != '}') close += SizeAt(rule, text, close);
      if (close >= length) return refuse(Fault::unclosedBrace, pos, std::string());
      if (!readVariable(pos, close)) return false;
      pos = close + 1;
    } else if (full && c == '\\') {
      const int after = pos + 1;
      switch (next) {
        case '\\':
          literal += '\\';
          break;
        case 'U':
          add(Kind::upper);
          break;
        case 'L':
          add(Kind::lower);
          break;
        case 'E':
          add(Kind::endCase);
          break;
        case 'u':
          add(Kind::nextUpper);
          break;
        case 'l':
          add(Kind::nextLower);
          break;
        // Also reached by a backslash at the very end or before a multibyte character, where next
        // is zero; the detail is then empty or that whole character.
        default:
          return refuse(Fault::badEscape, pos,
                        after < length
                            ? text.substr(static_cast<size_t>(after), static_cast<size_t>(SizeAt(rule, text, after)))
                            : std::string());
      }
      pos += 2;
    } else {
      literal.append(text, static_cast<size_t>(pos), static_cast<size_t>(size));
      pos += size;
    }
  }
  // An empty source still yields one empty text piece.
  if (!literal.empty() || m_pieces.empty()) m_pieces.push_back({Kind::text, literal, 0});
  return true;
}

// Nothing in the text is interpreted: a '$', brace or backslash goes into the new name as it is.
void CReplacement::SetLiteral(const CString& text, CharRule rule) {
  *this = CReplacement();
  m_rule = rule;
  m_pieces.push_back({Piece::Kind::text, text.str(), 0});
}

bool CReplacement::Expand(const CString& name, const CNameMatch& match, const CFileFacts& facts, std::string& out,
                          NameFault& fault) const {
  using Kind = Piece::Kind;
  // A new writer for each call, so a case left open at the end of one match does not carry over
  // into the next.
  CCaseWriter writer(m_rule, out);
  for (const Piece& piece : m_pieces) {
    switch (piece.kind) {
      case Kind::text:
        writer.Append(piece.text);
        break;
      case Kind::group:
        // A group that took no part in the match, marked by a negative start, or one the match
        // does not list adds nothing and is no fault.
        if (static_cast<size_t>(piece.value) < match.groups.size() &&
            match.groups[static_cast<size_t>(piece.value)].first >= 0) {
          const auto& group = match.groups[static_cast<size_t>(piece.value)];
          writer.Append(
              name.str().substr(static_cast<size_t>(group.first), static_cast<size_t>(group.second - group.first)));
        }
        break;
      case Kind::number: {
        std::string number;
        AppendNumber(facts.number, piece.value, number);
        writer.Append(number);
        break;
      }
      case Kind::base:
        writer.Append(name.str().substr(0, static_cast<size_t>(ExtensionStart(m_rule, name.str()))));
        break;
      case Kind::ext:
        writer.Append(name.str().substr(static_cast<size_t>(ExtensionStart(m_rule, name.str()))));
        break;
      case Kind::parent:
        writer.Append(facts.parent.str());
        break;
      case Kind::modified:
        writer.Append(FormatDateTime(piece.text, facts.modified));
        break;
      case Kind::exif:
        // Fails for a missing date as well as for one outside the calendar. Text already appended
        // to out stays there, so the caller must drop it.
        if (!facts.exif || !IsValidDateTime(*facts.exif)) {
          fault = NameFault::noExifDate;
          return false;
        }
        writer.Append(FormatDateTime(piece.text, *facts.exif));
        break;
      case Kind::upper:
      case Kind::lower:
        writer.Span(true, piece.kind == Kind::upper ? LetterCase::upper : LetterCase::lower);
        break;
      case Kind::endCase:
        writer.Span(false, LetterCase::upper);
        break;
      case Kind::nextUpper:
        // Title rather than upper case, because Unicode has digraph letters whose form at the
        // start of a word differs from their full capital.
        writer.Next(LetterCase::title);
        break;
      case Kind::nextLower:
        writer.Next(LetterCase::lower);
        break;
    }
  }
  fault = NameFault::none;
  return true;
}

bool CReplacement::NewName(const CNameMatcher& matcher, const CString& name, bool all, const CFileFacts& facts,
                           CString& newName, NameFault& fault) const {
  // Expand sets the fault only when it is called, so it is cleared here, or a value from an
  // earlier name could remain.
  fault = NameFault::none;
  const bool expanded = SubstituteMatchesBy(
      matcher, name, all,
      [&](const CNameMatch& match, std::string& text) { return Expand(name, match, facts, text, fault); }, newName);
  if (!expanded) return false;
  // The finished name is checked rather than the pieces, since a separator can come from literal
  // text, a date format or the parent's name. newName is already filled in when this fails.
  if (HoldsSeparator(m_rule, newName.str())) {
    fault = NameFault::pathSeparator;
    return false;
  }
  return true;
}
