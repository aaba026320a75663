// --from FILE: a list of renames, one "OLD<TAB>NEW" a line, both names of
// entries directly in the folder. Read whole and refused whole: a line that
// cannot be taken refuses the list before anything is renamed.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "CString.h"
#include "Mbcs.h"

// Why a line is refused.
enum class NameListError {
  none,
  noTab,         // no tab between OLD and NEW
  secondTab,     // more than one tab: which one parts the names cannot be told
  emptyName,     // OLD or NEW is empty
  zeroByte,      // OLD or NEW holds a zero byte, which ends a name for the system
  separator,     // OLD or NEW holds a path separator: names directly in the folder only
  dotName,       // OLD or NEW is "." or "..", which name no entry of the folder
  oldTwice,      // OLD given on an earlier line (as the file system compares names)
  newTwice,      // NEW given on an earlier line
  missing,       // no entry of the folder has the name OLD
  // Given by the caller's judgement of the entry OLD names:
  folder,        // OLD names a folder, which takes no part
  hidden,        // OLD names a hidden file, which takes no part
};

struct CNamePair {
  int entry = -1;  // the listed entry named OLD
  CString newName;
  int line = 0;    // from 1
};

struct CNameList {
  std::vector<CNamePair> pairs;  // in the list's order
  NameListError error = NameListError::none;
  int line = 0;  // the refused line, from 1
  // The name the refusal is about (oldTwice, newTwice, missing, folder,
  // hidden), as the line gives it; and for a name given twice, the line
  // that gave it first.
  CString name;
  int earlier = 0;
};

// Reads `text` (the file's bytes, names in the names' encoding, `rule` their
// characters): a UTF-8 byte-order mark at its start is skipped, a CR before
// a line's LF belongs to the line end, and empty lines and lines that
// begin with '#' are skipped. `listed` are the folder's entries' names;
// `key` says when two names are one (empty: byte for byte). The first
// refused line ends the reading, with its number and why. `judge`, when
// given, says of the listed entry an OLD names whether it can take part
// (none) or why not (folder, hidden), in the line's turn.
CNameList ReadNameList(const std::string& text, CharRule rule, const std::vector<CString>& listed,
                       const std::function<std::string(const CString&)>& key = {},
                       const std::function<NameListError(int entry)>& judge = {});

// The lines of `text` that ReadNameList reads as pairs or refuses (neither
// empty nor a comment): the length of the batch, before the folder is read.
int CountNameListLines(const std::string& text);
