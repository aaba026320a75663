#include <unistd.h>

#include <cerrno>
#include <climits>

#include "FailureReason.h"
#include "File.h"
#include "Messages.h"

FailureReason WhyNoFileCanHave(const std::string& dir, const std::string& name, const std::string& newPath) {
  if (name.empty()) return {"empty", TrNoop("failed: the new name is empty")};
  // Linux takes these, Windows does not; the lookups would read a wildcard
  // as a pattern, and a line end would split the journal's line.
  if (CFile::RefusesNewName(newPath.c_str())) {
    return {"refused_character", TrNoop("failed: Nomvane gives no file a name with * or ? or a line end")};
  }
  // The folder's own refusal: it refuses every name alike.
  if (access(dir.c_str(), W_OK) != 0) {
    switch (errno) {
      case EACCES:
        return {"folder_permission_denied", TrNoop("failed: the folder refuses new names: permission denied")};
      case EROFS:
        return {"folder_read_only", TrNoop("failed: the folder refuses new names: read-only file system")};
      case EPERM:
        return {"folder_not_permitted", TrNoop("failed: the folder refuses new names: operation not permitted")};
      default:
        break;
    }
  }
  const long nameMax = pathconf(dir.c_str(), _PC_NAME_MAX);
  if (name.size() > static_cast<size_t>(nameMax > 0 ? nameMax : NAME_MAX) || newPath.size() >= PATH_MAX) {
    return {"too_long", TrNoop("failed: the new name is too long for this file system")};
  }
  return {};
}
