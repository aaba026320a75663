// libFuzzer target: libexif's reading of DateTimeOriginal from any bytes,
// as a hostile file hands them over. It never reads outside them (the
// address sanitizer watches libexif only where it was built with it: the
// target's own copy of the bytes is exactly their size), and a date it
// gives is always one that a name can show.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "exif/ExifDate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536 + 64) return 0;
  const std::vector<unsigned char> bytes(data, data + size);
  const auto date = ExifDateTimeOriginal(bytes.data(), bytes.size());
  if (date && !IsValidDateTime(*date)) {
    std::fprintf(stderr, "exif fuzz: an impossible date %d-%d-%d\n", date->year, date->month, date->day);
    std::abort();
  }
  return 0;
}
