#include "exif/ExifDate.h"

#include <libexif/exif-data.h>

#include <limits>
#include <memory>

namespace {

struct ExifDataRelease {
  void operator()(ExifData* data) const { exif_data_unref(data); }
};

// "YYYY:MM:DD HH:MM:SS", as the EXIF standard writes it.
std::optional<CDateTime> ParseExifDateTime(const unsigned char* text, size_t size) {
  static const char kShape[] = "dddd:dd:dd dd:dd:dd";
  const size_t length = sizeof kShape - 1;
  if (size < length) return std::nullopt;
  int fields[6] = {};
  int field = 0;
  for (size_t i = 0; i < length; ++i) {
    if (kShape[i] != 'd') {
      if (text[i] != static_cast<unsigned char>(kShape[i])) return std::nullopt;
      ++field;
      continue;
    }
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    fields[field] = fields[field] * 10 + (text[i] - '0');
  }
  // What follows the date may only be its terminating zero.
  if (size > length && text[length] != '\0') return std::nullopt;
  const CDateTime time{fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]};
  if (!IsValidDateTime(time) || time.year == 0) return std::nullopt;
  return time;
}

}  // namespace

std::optional<CDateTime> ExifDateTimeOriginal(const unsigned char* data, size_t size) {
  if (data == nullptr || size == 0 || size > std::numeric_limits<unsigned int>::max()) return std::nullopt;
  const std::unique_ptr<ExifData, ExifDataRelease> exif(exif_data_new());
  if (!exif) return std::nullopt;
  // The date as the file holds it, nothing made up: with this option on,
  // libexif would add the entries it finds missing.
  exif_data_unset_option(exif.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_load_data(exif.get(), data, static_cast<unsigned int>(size));
  ExifEntry* entry = exif_content_get_entry(exif->ifd[EXIF_IFD_EXIF], EXIF_TAG_DATE_TIME_ORIGINAL);
  if (entry == nullptr || entry->format != EXIF_FORMAT_ASCII || entry->data == nullptr) return std::nullopt;
  return ParseExifDateTime(entry->data, entry->size);
}
