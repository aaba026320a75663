// Which of a folder's target files a pass takes, for a front end that lets
// its user choose (the command line's --include, --exclude and --hidden).
// The window gives none: its pass takes exactly the target files.
#pragma once

#include "CString.h"

class CPassFilter {
 public:
  virtual ~CPassFilter() = default;
  // Whether hidden files take part too. Folders and "." and ".." never do.
  virtual bool TakesHidden() const { return false; }
  // Whether the file `name` (a target file, or a hidden one when hidden
  // files take part) takes part in the pass.
  virtual bool TakesPart(const CString& name) const = 0;
};
