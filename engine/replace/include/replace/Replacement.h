// A pattern's REPLACEMENT, read once and expanded per file: a group's text
// ($1 to $9, ${N}, ${name}, $0, and $$ for a dollar), and with the full
// syntax the file's number, its name's parts, its folder's name, its
// modification and EXIF dates, braces and letter case:
//
//   {n} {n:W}        the number the caller gives (zero-padded to W digits)
//   {base} {ext}     the name before its last dot that is not its first
//                    character, and that dot with what follows
//   {parent}         the name of the file's folder
//   {mtime:FORMAT}   the modification time, {exif:FORMAT} the photo's
//                    DateTimeOriginal; FORMAT takes %Y %y %m %d %H %M %S %j %%
//   {{ }}            a brace
//   \U \L ... \E     upper or lower case up to \E or the end; \u \l the
//                    next character that follows, whatever gives it (\u in
//                    title case); \\ a backslash
//
// Texts are in the names' bytes and read character by character by the
// names' rule, so that the second byte of a code page 932 character (the
// 7B of ボ, the 5C of 表) is never a brace or a backslash. Pure: no file is
// read; the caller hands in what a file's expansion needs.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CString.h"
#include "replace/DateTime.h"
#include "Matcher.h"
#include "Mbcs.h"

// The groups of the pattern the replacement goes with.
struct CPatternGroups {
  int count = 0;  // groups besides the whole match
  // The number of the group `(?<name>…)`, or -1 when the pattern has none
  // of that name.
  std::function<int(const std::string& name)> byName;
};

// Why a replacement was refused, and where: the command line words it.
struct CReplacementRefusal {
  enum class Fault {
    groupBeyond,      // `detail` the group's number; `groups` the pattern's count
    groupName,        // `detail` the name
    strayDollar,      // a '$' before none of $0-$9, ${...}, $$
    unclosedBrace,    // a "{" (or "${") with no "}" after it
    strayBrace,       // a "}" that closes nothing (a brace is written "}}")
    unknownVariable,  // `detail` what stands between the braces
    badWidth,         // {n:W} with W not 1 to 32; `detail` W
    badFormat,        // `detail` the directive ("%q"), or a brace in FORMAT
    noFormat,         // {mtime} or {exif} without ":FORMAT", or an empty one
    badEscape,        // `detail` the character after the backslash (empty at the end)
  };
  Fault fault = Fault::strayDollar;
  int position = 0;    // byte offset of the construct in REPLACEMENT
  int character = 0;   // the same counted in characters by the names' rule
  std::string detail;  // in the names' bytes
  int groups = 0;
};

// What one file's expansion needs besides its name and the match.
struct CFileFacts {
  long long number = 1;           // {n}
  CString parent;                 // {parent}
  CDateTime modified;             // {mtime:…}, in local time
  std::optional<CDateTime> exif;  // {exif:…}: DateTimeOriginal, if the file has one
};

// Why one file gets no new name; the others go on.
enum class NameFault {
  none,
  noExifDate,     // {exif:…} and the file has no (valid) DateTimeOriginal
  pathSeparator,  // the new name holds a path separator (IsPathSeparator, by characters)
};

class CReplacement {
 public:
  enum class Syntax {
    groups,  // only the '$' forms; every other character as it is
    full,    // also the variables, braces and backslash escapes above
  };

  // Reads `source` (the names' bytes; `rule` is bytes, cp932 or utf8).
  // False, with what is wrong and where, for anything the syntax does not
  // take.
  bool Parse(const CString& source, CharRule rule, Syntax syntax, const CPatternGroups& groups,
             CReplacementRefusal& refusal);

  // `text` as it is, for a search that is no pattern.
  void SetLiteral(const CString& text, CharRule rule);

  // What the text asks of a file, so that a caller reads only what is used.
  bool UsesNumber() const { return m_usesNumber; }
  bool UsesParent() const { return m_usesParent; }
  bool UsesModified() const { return m_usesModified; }
  bool UsesExif() const { return m_usesExif; }

  // The text that `match` of `name` becomes. False, with `fault`, when the
  // file cannot have it (no EXIF date); a path separator is judged on the
  // whole new name (NewName).
  bool Expand(const CString& name, const CNameMatch& match, const CFileFacts& facts, std::string& out,
              NameFault& fault) const;

  // The whole new name: the first match of `matcher` in `name` (every one,
  // left to right, with `all`) replaced by its expansion, as
  // SubstituteMatches replaces. False, with `fault`, when the file gets no
  // new name; `newName` equals `name` when nothing matched or there is no
  // EXIF date, and holds the name computed, for telling, when it holds a
  // path separator.
  bool NewName(const CNameMatcher& matcher, const CString& name, bool all, const CFileFacts& facts, CString& newName,
               NameFault& fault) const;

 private:
  struct Piece {
    enum class Kind {
      text,
      group,
      number,
      base,
      ext,
      parent,
      modified,
      exif,
      upper,
      lower,
      endCase,
      nextUpper,
      nextLower
    };
    Kind kind = Kind::text;
    std::string text;  // the literal, or a date's FORMAT
    int value = 0;     // the group's number, or {n:W}'s width
  };

  CharRule m_rule = CharRule::bytes;
  std::vector<Piece> m_pieces;
  bool m_usesNumber = false;
  bool m_usesParent = false;
  bool m_usesModified = false;
  bool m_usesExif = false;
};

// A date by FORMAT (%Y %y %m %d %H %M %S %j %%; every other character as
// it is), the same on every platform and in every locale.
std::string FormatDateTime(const std::string& format, const CDateTime& time);
