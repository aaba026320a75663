// The target files of a pass: the entries of a folder that a pass renames
// when their names change.
#pragma once

#include "CString.h"
#include "FileFind.h"
#include "PassContract.h"

// A target file of a pass: a listed entry that is neither "." nor "..",
// nor hidden, nor a directory. Other attributes (read-only, system) do not
// matter.
inline bool IsTargetFile(const CFileFind& find) {
  return !find.IsDots() && !find.IsHidden() && !find.IsDirectory();
}

// A file that a pass with `filter` takes: without one, a target file; with
// one, a target file (or a hidden one, or a folder, when the filter takes
// those) whose name the filter takes.
inline bool TakesPart(const CFileFind& find, const CPassFilter* filter) {
  if (!filter) return IsTargetFile(find);
  if (find.IsDots() || (find.IsDirectory() && !filter->TakesFolders()) || (find.IsHidden() && !filter->TakesHidden())) {
    return false;
  }
  return filter->TakesPart(find.GetFileName());
}

// The number of target files directly in `dir` (with a `filter`, of those
// it takes); 0 when it cannot be listed. The window and the command line
// run a pass only when there are any.
int CountTargetFiles(const CString& dir, const CPassFilter* filter = nullptr);
