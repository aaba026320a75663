/*
 * Turns a file-name pattern into a list of tokens once, at construction, and then matches names
 * against that list. Pattern and name are cut into whole characters by the same routine, so a
 * token meets a character and not a byte. The selection at the end asks the include patterns first
 * and lets an exclude pattern overrule them.
 */
#include "Glob.h"

#include "Mbcs.h"
#include "Platform.h"

namespace {

constexpr bool kFoldsCase = kNamesIgnoreCase;

// The text's characters, each as its bytes.
std::vector<std::string> Characters(const std::string& text) {
  std::vector<std::string> characters;
  const int length = static_cast<int>(text.size());
  for (int pos = 0; pos < length;) {
    int size = CharSizeAt(text.data(), length, pos);
    if (pos + size > length) size = length - pos;  // a lead byte at the very end stands alone
    characters.push_back(text.substr(static_cast<size_t>(pos), static_cast<size_t>(size)));
    pos += size;
  }
  return characters;
}

// Folds a single byte alone: a double-byte character whose second byte looks like a letter, such
// as 83 41, has size 2 and comes back unchanged.
std::string Folded(const std::string& character) {
  if (!kFoldsCase || character.size() != 1) return character;
  const char c = character[0];
  return c >= 'A' && c <= 'Z' ? std::string(1, static_cast<char>(c - 'A' + 'a')) : character;
}

// A character's order for ranges: its bytes as one big-endian number, which
// orders code page 932 and UTF-8 by their code values.
unsigned long Order(const std::string& character) {
  // The byte 61 gives 0x61, the bytes 83 41 give 0x8341.
  unsigned long order = 0;
  for (const char c : character) order = (order << 8) | static_cast<unsigned char>(c);
  return order;
}

}  // namespace

CGlob::CGlob(const std::string& pattern) {
  const std::vector<std::string> characters = Characters(pattern);
  for (size_t i = 0; i < characters.size(); ++i) {
    const std::string& c = characters[i];
    Token token;
    if (c == "*") {
      token.kind = Token::run;
      // Runs next to each other match what one does.
      if (!m_tokens.empty() && m_tokens.back().kind == Token::run) continue;
    } else if (c == "?") {
      token.kind = Token::one;
    } else if (c == "\\" && i + 1 < characters.size()) {
      // The next character is taken whole and whatever it is, so `\*` is a literal star. A
      // backslash that ends the pattern fails the test above and stands for itself.
      token.text = characters[++i];
    } else if (c == "[") {
      // A set ends at the first "]" after its first member; without one the
      // "[" stands for itself.
      size_t j = i + 1;
      Token set;
      set.kind = Token::set;
      if (j < characters.size() && (characters[j] == "!" || characters[j] == "^")) {
        set.negated = true;
        ++j;
      }
      // A "]" in this place is a member and does not end the set: `[]a]` holds "]" and "a".
      const size_t first = j;
      for (; j < characters.size() && (j == first || characters[j] != "]"); ++j) {
        // A "-" makes a range when a member follows it: `[a-c]` is one range, while `[a-]` holds
        // "a" and "-".
        if (j + 2 < characters.size() && characters[j + 1] == "-" && characters[j + 2] != "]") {
          set.ranges.emplace_back(characters[j], characters[j + 2]);
          j += 2;
        } else {
          set.ranges.emplace_back(characters[j], characters[j]);
        }
      }
      // With no "]" found, the collected set is dropped and i stays at the "[", so what follows is
      // read again as ordinary pattern: `[ab` becomes three literals.
      if (j < characters.size()) {
        m_tokens.push_back(set);
        i = j;
        continue;
      }
      token.text = c;
    } else {
      token.text = c;
    }
    m_tokens.push_back(token);
  }
}

bool CGlob::MatchesSet(const Token& token, const std::string& character) const {
  bool member = false;
  for (const auto& range : token.ranges) {
    if (range.first == range.second) {
      member = member || Folded(range.first) == Folded(character);
    } else {
      const unsigned long order = Order(character);
      member = member || (Order(range.first) <= order && order <= Order(range.second));
      // With `[a-f]` and "C", 0x43 lies outside 61 to 66 but its folded 0x63 inside. The unfolded
      // test above still counts: `[Z-a]` folds to z to a, which holds nothing.
      if (kFoldsCase) {
        const unsigned long folded = Order(Folded(character));
        member = member || (Order(Folded(range.first)) <= folded && folded <= Order(Folded(range.second)));
      }
    }
  }
  return member != token.negated;
}

bool CGlob::Matches(const std::string& name) const {
  const std::vector<std::string> characters = Characters(name);
  // The classic walk with one way back: to just after the last run, which
  // then takes one character more.
  size_t t = 0, c = 0;
  // The last run passed (npos while there is none), and the place in the name where the tokens
  // after it were last tried.
  size_t runToken = std::string::npos, runFrom = 0;
  while (c < characters.size()) {
    if (t < m_tokens.size()) {
      const Token& token = m_tokens[t];
      if (token.kind == Token::run) {
        runToken = t++;
        runFrom = c;
        continue;
      }
      const bool match = token.kind == Token::one ||
                         (token.kind == Token::set && MatchesSet(token, characters[c])) ||
                         (token.kind == Token::literal && Folded(token.text) == Folded(characters[c]));
      if (match) {
        ++t;
        ++c;
        continue;
      }
    }
    if (runToken == std::string::npos) return false;
    // `*ab` on "aab": the run takes nothing, "a" matches, "b" fails on the second "a"; back here
    // the run takes one character, and "ab" matches from index 1.
    t = runToken + 1;
    c = ++runFrom;
  }
  while (t < m_tokens.size() && m_tokens[t].kind == Token::run) ++t;
  // The name is used up, so a token left over that is not a run means no match; an empty pattern
  // matches the empty name alone.
  return t == m_tokens.size();
}

bool CFileSelection::TakesPart(const CString& name) const {
  bool included = m_includes.empty();
  for (const CGlob& glob : m_includes) included = included || glob.Matches(name.str());
  if (!included) return false;
  for (const CGlob& glob : m_excludes) {
    if (glob.Matches(name.str())) return false;
  }
  return true;
}
