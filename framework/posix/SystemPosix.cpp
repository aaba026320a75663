#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "System.h"

namespace {

unsigned CopyOut(const std::string& text, char* buffer, unsigned size) {
  if (text.size() + 1 > size) return static_cast<unsigned>(text.size() + 1);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<unsigned>(text.size());
}

}  // namespace

unsigned QueryTempPath(char* buffer, unsigned size) {
  const char* tmpdir = std::getenv("TMPDIR");
  std::string path = tmpdir && *tmpdir ? tmpdir : "/tmp";
  if (path.back() != '/') path += '/';
  return CopyOut(path, buffer, size);
}

unsigned QueryCurrentDirectory(char* buffer, unsigned size) {
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return 0;
  return CopyOut(cwd, buffer, size);
}

// The POSIX build has no windows: no progress bar to step, nothing to pump.
void SendToMainWindowControl(int, unsigned) {}
void PumpOneWindowMessage() {}

void ShowOwnerlessErrorBox(const char* text, const char* caption) {
  std::fprintf(stderr, "%s: %s\n", caption, text);
}

void ShowMainWindowWarningBox(const char* text, const char* caption) { ShowOwnerlessErrorBox(text, caption); }
