// The file-name patterns of --include and --exclude: `*` any run of
// characters, `?` one character, `[...]` one character of a set (`[!...]`
// or `[^...]` one not in it; `a-z` a range), and `\` before a character
// that stands for itself. Pattern and name are taken character by
// character by the names' rule (Mbcs.h), so that nothing matches half of a
// double-byte character: in code page 932 `*A` does not match ア (83 41),
// and a backslash does not match the second byte of 表 (95 5C).
//
// Letter case counts on Linux, as its file systems tell names apart by it.
// On Windows, whose file systems do not, the letters A-Z and a-z match
// either case (as Windows' own wildcards do); other characters exactly.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "PassContract.h"

class CGlob {
 public:
  // The pattern's bytes in the names' character set.
  explicit CGlob(const std::string& pattern);

  bool Matches(const std::string& name) const;

 private:
  struct Token {
    enum Kind { literal, one, run, set } kind = literal;
    std::string text;  // literal: the character
    bool negated = false;
    std::vector<std::pair<std::string, std::string>> ranges;  // set: first, last
  };
  bool MatchesSet(const Token& token, const std::string& character) const;

  std::vector<Token> m_tokens;
};

// The files that --include, --exclude, --hidden and --dirs choose: a file
// (with --dirs a folder too) takes part when it matches one of the
// included patterns (any, when none is given) and none of the excluded
// ones.
class CFileSelection : public CPassFilter {
 public:
  explicit CFileSelection(bool hidden, bool folders = false) : m_hidden(hidden), m_folders(folders) {}
  void Include(const std::string& pattern) { m_includes.emplace_back(pattern); }
  void Exclude(const std::string& pattern) { m_excludes.emplace_back(pattern); }

  bool TakesHidden() const override { return m_hidden; }
  bool TakesFolders() const override { return m_folders; }
  bool TakesPart(const CString& name) const override;

 private:
  bool m_hidden;
  bool m_folders;
  std::vector<CGlob> m_includes;
  std::vector<CGlob> m_excludes;
};
