/*
 * Sorts a path into missing, no folder, unreadable or usable by trying stat and then opendir; a
 * reason text is set only for unreadable.
 */
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "File.h"
#include "FolderCheck.h"
#include "Messages.h"

namespace {

const char* ErrnoReason(int error) {
  switch (error) {
    case EACCES:
      return TrNoop("permission denied");
    case EROFS:
      return TrNoop("read-only file system");
    case EPERM:
      return TrNoop("operation not permitted");
    default:
      break;
  }
  return TrNoop("an error of the file system");
}

}  // namespace

FolderCheck CheckFolder(const std::string& dir) {
  FolderCheck check;
  struct stat st;
  if (stat(dir.c_str(), &st) != 0) {
    // ENOTDIR comes from a parent in the path that is a file; a link loop counts as missing.
    check.state = errno == ENOTDIR ? FolderState::notFolder : FolderState::missing;
    if (errno == EACCES) {
      check.state = FolderState::unreadable;
      check.reason = ErrnoReason(errno);
    }
    return check;
  }
  if (!S_ISDIR(st.st_mode)) {
    check.state = FolderState::notFolder;
    return check;
  }
  // stat needs no read permission on the folder itself, so only opening it shows that listing is
  // denied.
  DIR* listing = opendir(dir.c_str());
  if (!listing) {
    check.state = FolderState::unreadable;
    check.reason = ErrnoReason(errno);
    return check;
  }
  closedir(listing);
  return check;
}
