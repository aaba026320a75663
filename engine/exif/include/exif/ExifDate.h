// When a photo was taken, as its EXIF DateTimeOriginal says: what the
// replacement's {exif:FORMAT} shows.
#pragma once

#include <cstddef>
#include <optional>

#include "replace/DateTime.h"

// How much of a file's beginning holds its EXIF: a JPEG's APP1 segment is
// at most 64 KiB and comes among the first segments.
constexpr size_t kExifBytesToRead = size_t{256} * 1024;

// The DateTimeOriginal of the EXIF in `data` (a file's first bytes: a JPEG,
// or an EXIF block that begins "Exif\0\0"), or none: no EXIF, no such
// date, a blank or impossible one ("0000:00:00 00:00:00"), or bytes that
// libexif cannot read. Never reads outside `data`, whatever it holds.
std::optional<CDateTime> ExifDateTimeOriginal(const unsigned char* data, size_t size);
