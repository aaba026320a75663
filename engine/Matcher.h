// Matching beyond the literal search: what a name's substitution asks when
// a front end sets a matcher on the job (a pattern, or a search without
// regard to letter case). Without one the job's own literal Substitute
// runs; the window never sets one.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "CString.h"

// One match in a name: byte offsets that are both character starts by the
// names' rule, and where each group of a pattern took its text.
struct CNameMatch {
  int start = 0;
  int end = 0;
  // Group n's start and end (group 0 the whole match); -1 and -1 for a
  // group that took no part.
  std::vector<std::pair<int, int>> groups;
};

class CNameMatcher {
 public:
  virtual ~CNameMatcher() = default;

  // The leftmost match that begins at or after `from` (a character start).
  // The whole name is searched, so that an anchor or a look-behind sees
  // the name as it is, not the part after `from`.
  virtual bool FindFrom(const CString& name, int from, CNameMatch& match) const = 0;
  // What `match` of `name` becomes.
  virtual CString Replacement(const CString& name, const CNameMatch& match) const = 0;
  // Size of the character at `pos` by the names' rule.
  virtual int CharSizeAt(const CString& name, int pos) const = 0;
};

// The whole substitution of one name through `matcher`: its first match, or
// with `all` every match left to right. The matches are those of the name as
// it was, so text that a replacement brings in is never searched again; a
// match that takes no text keeps the character after it and the search goes
// on behind that character. True when the name changed; `newName` holds it.
bool SubstituteMatches(const CNameMatcher& matcher, const CString& name, bool all, CString& newName);

// The same substitution with each match's text from `replace`, which
// appends it to `text`; false, ending the substitution, when `replace`
// answers false (the name then has no new name).
bool SubstituteMatchesBy(const CNameMatcher& matcher, const CString& name, bool all,
                         const std::function<bool(const CNameMatch& match, std::string& text)>& replace,
                         CString& newName);
