/*
 * Sorts a path into missing, unreadable or not a folder, first by its attributes, then by opening
 * a listing, since a folder can show its attributes and still refuse to be listed.
 */
#include <windows.h>

#include "File.h"
#include "FolderCheck.h"
#include "Messages.h"
#include "NameCalls.h"

FolderCheck CheckFolder(const std::string& dir) {
  FolderCheck check;
  // A drive's root is looked at with its separator: "C:" alone is the
  // drive's current folder.
  const std::string path = dir.size() == 2 && dir[1] == ':' ? dir + "\\" : dir;
  const DWORD attributes = names::PathAttributes(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    // Every error but a denied access counts as missing, a malformed path or an absent drive too.
    check.state = error == ERROR_ACCESS_DENIED ? FolderState::unreadable : FolderState::missing;
    if (error == ERROR_ACCESS_DENIED) check.reason = TrNoop("permission denied");
    return check;
  }
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    check.state = FolderState::notFolder;
    return check;
  }
  WIN32_FIND_DATAW found;
  const HANDLE find = names::FindFirst((path + "\\*").c_str(), found);
  if (find == INVALID_HANDLE_VALUE) {
    // Other errors leave the state as constructed: an empty drive root, for one, has no entry to
    // find.
    if (GetLastError() == ERROR_ACCESS_DENIED) {
      check.state = FolderState::unreadable;
      check.reason = TrNoop("permission denied");
    }
    return check;
  }
  FindClose(find);
  return check;
}
