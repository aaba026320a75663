#include "CaseRename.h"

#include <string>

#include "File.h"
#include "Mbcs.h"
#include "Platform.h"

bool IsCaseOnlyRename(const CString& oldPath, const CString& newPath) {
  return oldPath != newPath && CFile::NameKey(oldPath) == CFile::NameKey(newPath);
}

ProbeResult CCaseRenameMedium::RenameIfFree(const CString& oldPath, const CString& newPath) {
  // Only where the entry under the new name is this file itself is the
  // name taken by nothing else.
  if (!IsCaseOnlyRename(oldPath, newPath) || !Inner().IsSameFile(oldPath, newPath)) {
    return Inner().RenameIfFree(oldPath, newPath);
  }
  // The folder's part of the path, judged on characters: a second byte of
  // code page 932 can be the separator's byte.
  int folderLength = 0;
  for (int pos = 0; pos < newPath.GetLength(); pos += CharSizeAt(newPath, newPath.GetLength(), pos)) {
    if (newPath.GetAt(pos) == kPathSeparator) folderLength = pos + 1;
  }
  const std::string folder = newPath.str().substr(0, static_cast<size_t>(folderLength));
  // The first of these names that is free; past them the first step's own
  // rename, never over another file, raises the error.
  CString temporary;
  for (int n = 0; n < 100; ++n) {
    temporary = CString(folder + "~nomvane-case-" + std::to_string(n));
    if (Inner().ProbeTarget(temporary) == ProbeResult::free) break;
  }
  m_steps.OnRenaming(oldPath, temporary);
  Inner().Rename(oldPath, temporary);
  m_steps.OnRenaming(temporary, newPath);
  Inner().Rename(temporary, newPath);
  return ProbeResult::free;
}
