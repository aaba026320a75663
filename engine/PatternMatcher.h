// The command line's matcher, on Oniguruma: a regular expression, or the
// literal search text without regard to letter case, in the names' own
// character set (code page 932, UTF-8, or bytes), so that a match never
// begins or ends inside a character.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Matcher.h"
#include "Mbcs.h"
#include "replace/Replacement.h"

// Why a search text or a replacement was refused, and the part of it
// that the front end's message names.
struct CMatcherRefusal {
  enum class Fault {
    searchNotValid,       // not valid in the names' character set
    replacementNotValid,  // the same
    patternNotValid,      // does not compile: `detail` is the library's reason
    groupBeyond,          // `detail` is the group's number; `groups` the pattern's
    groupName,            // `detail` is the name
    unclosedBrace,        // a "${" with no "}"
    strayDollar,          // a '$' before none of $0-$9, ${...}, $$
    // Settings::variables: any other fault of the full syntax, told by
    // `replacement` (an unclosed "{" among them).
    replacementSyntax,
  };
  Fault fault = Fault::patternNotValid;
  std::string detail;  // in the names' bytes
  int groups = 0;
  // Where in the replacement it was refused, for a fault of the replacement.
  CReplacementRefusal replacement;
};

class CPatternMatcher : public CNameMatcher {
 public:
  struct Settings {
    bool regex = false;       // SEARCH is a pattern, REPLACEMENT may name its groups
    bool ignoreCase = false;  // letters match in either case
    // The names' rule: bytes, cp932 or utf8.
    CharRule rule = CharRule::bytes;
    // With regex: REPLACEMENT in the full syntax (CReplacement::Syntax::full:
    // the file's number, its name's parts, dates, braces, letter case),
    // which a caller expands per file through ParsedReplacement().
    bool variables = false;
  };

  CPatternMatcher();
  ~CPatternMatcher() override;
  CPatternMatcher(const CPatternMatcher&) = delete;
  CPatternMatcher& operator=(const CPatternMatcher&) = delete;

  // Compiles `search` and reads `replacement` (both in the names' bytes).
  // False, saying why, for a pattern that does not compile, a text that is
  // not valid in the names' character set, or a replacement that names a
  // group the pattern does not have or holds a '$' that begins nothing. A
  // pattern's replacement names groups as $0 to $9 (one digit), ${N} or
  // ${name}; $$ is a dollar. A literal one is taken as it is.
  bool Compile(const CString& search, const CString& replacement, const Settings& settings,
               CMatcherRefusal& refusal);

  bool FindFrom(const CString& name, int from, CNameMatch& match) const override;
  // A replacement of the full syntax is expanded here as for a file
  // without facts (number 1, no dates): a caller that has the file's facts
  // expands ParsedReplacement() itself.
  CString Replacement(const CString& name, const CNameMatch& match) const override;
  int CharSizeAt(const CString& name, int pos) const override;

  // The compiled pattern's groups (a literal search has none): what a
  // front end reads the replacement's full syntax against
  // (CReplacement::Parse), to expand it per file with CReplacement::NewName.
  CPatternGroups Groups() const;
  // REPLACEMENT as it was read, for CReplacement::NewName with a file's
  // facts.
  const CReplacement& ParsedReplacement() const { return m_replacement; }

 private:
  bool ReadReplacement(const CString& replacement, CMatcherRefusal& refusal);
  int GroupByName(const std::string& name) const;

  struct Regex;
  std::unique_ptr<Regex> m_regex;
  CharRule m_rule = CharRule::bytes;
  bool m_regexMode = false;
  bool m_variables = false;
  CReplacement m_replacement;
};
