#include <windows.h>

#include "FailureReason.h"
#include "File.h"
#include "Messages.h"

FailureReason WhyNoFileCanHave(const std::string&, const std::string& name, const std::string& newPath) {
  if (name.empty()) return {"empty", TrNoop("failed: the new name is empty")};
  if (CFile::RefusesNewName(newPath.c_str())) {
    return {"refused_character", TrNoop("failed: Windows gives no file a name with * ? < > | \" or a control character")};
  }
  if (newPath.size() >= MAX_PATH) return {"too_long", TrNoop("failed: the new name is too long for this file system")};
  return {};
}
