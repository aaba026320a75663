#include <windows.h>

#include "FailureReason.h"
#include "File.h"
#include "Messages.h"
#include "NameCalls.h"

FailureReason WhyNoFileCanHave(const std::string&, const std::string& name, const std::string& newPath) {
  if (name.empty()) return {"empty", TrNoop("failed: the new name is empty")};
  if (CFile::RefusesNewName(newPath.c_str())) {
    return {"refused_character", TrNoop("failed: Windows gives no file a name with * ? < > | \" or a control character")};
  }
  // The ANSI calls end at MAX_PATH; the wide ones take any path, and the
  // names that the file system holds.
  std::wstring wide;
  const bool tooLong =
      names::GoWide()
          ? names::ToWide(names::CodePage(), name.data(), static_cast<int>(name.size()), wide) && names::NameTooLong(wide)
          : newPath.size() >= MAX_PATH;
  if (tooLong) return {"too_long", TrNoop("failed: the new name is too long for this file system")};
  return {};
}
