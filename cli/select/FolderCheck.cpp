#include "FolderCheck.h"

#include "Mbcs.h"
#include "Platform.h"

namespace {

bool IsSeparator(char c) { return IsPathSeparator(c); }

}  // namespace

bool HoldsPathSeparator(const std::string& text) {
  return LastPartStart(text.c_str(), static_cast<int>(text.size())) > 0;
}

std::string FolderForPass(const std::string& dir) {
  // Character by character: in code page 932 a backslash byte may be a
  // character's second byte (表 is 95 5C), which is no separator.
  size_t kept = 0;  // the text up to the end of its last character that is no separator
  for (size_t pos = 0; pos < dir.size();) {
    const size_t size = kWindowsBuild && IsLeadByte(static_cast<unsigned char>(dir[pos])) ? 2 : 1;
    if (size == 2 || !IsSeparator(dir[pos])) kept = pos + size;
    pos += size;
  }
  if (kept >= dir.size()) return dir;
  const bool drive = kWindowsBuild && kept == 2 && dir[1] == ':';
  // Only separators ("/", "\"), or a drive and its root's separator.
  if (kept == 0 || drive) return dir.substr(0, kept + 1) + ".";
  return dir.substr(0, kept);
}
