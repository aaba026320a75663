#include "TextFile.h"

std::FILE* OpenTextStream(const char* path, bool append) {
  // "a+" creates a missing file and never truncates; text mode turns LF
  // into CR LF on writing and back on reading.
  std::FILE* stream = std::fopen(path, append ? "at" : "a+t");
  if (stream && !append) std::fseek(stream, 0, SEEK_SET);
  return stream;
}
