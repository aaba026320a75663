/*
 * Builds a new name in one left-to-right scan, copying the text between matches and letting a
 * callback append each match's replacement.
 */
#include "Matcher.h"

bool SubstituteMatches(const CNameMatcher& matcher, const CString& name, bool all, CString& newName) {
  SubstituteMatchesBy(
      matcher, name, all,
      [&](const CNameMatch& match, std::string& text) {
        text += matcher.Replacement(name, match).str();
        return true;
      },
      newName);
  // Compared by content, so a match replaced by its own text counts as no change.
  return newName != name;
}

bool SubstituteMatchesBy(const CNameMatcher& matcher, const CString& name, bool all,
                         const std::function<bool(const CNameMatch& match, std::string& text)>& replace,
                         CString& newName) {
  const std::string& text = name.str();
  std::string result;
  int copied = 0;  // the name's bytes before this are in `result`
  int from = 0;
  CNameMatch match;
  // `from` may equal the length, so an empty match at the very end is still found.
  while (from <= name.GetLength() && matcher.FindFrom(name, from, match)) {
    result.append(text, static_cast<size_t>(copied), static_cast<size_t>(match.start - copied));
    if (!replace(match, result)) {
      newName = name;
      return false;
    }
    copied = match.end;
    if (!all) break;
    if (match.end > match.start) {
      from = match.end;
    } else if (match.end < name.GetLength()) {
      // `copied` stays at the match, so the skipped character is copied later: with "-" for every
      // empty match, "ab" becomes "-a-b-".
      from = match.end + matcher.CharSizeAt(name, match.end);
    } else {
      break;
    }
  }
  result.append(text, static_cast<size_t>(copied), std::string::npos);
  newName = CString(std::move(result));
  return true;
}
