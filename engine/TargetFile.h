#pragma once

#include "FileFind.h"

// A target file of a pass: a listed entry that is neither "." nor "..",
// nor hidden, nor a directory. Other attributes (read-only, system) do not
// matter.
inline bool IsTargetFile(const CFileFind& find) {
  return !find.IsDots() && !find.IsHidden() && !find.IsDirectory();
}
