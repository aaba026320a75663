// A photo's EXIF DateTimeOriginal read by libexif from bytes in memory:
// JPEGs the test makes with a known date (both byte orders, after a JFIF
// segment), files without one, dates that are no dates, and hostile
// bytes (every cut of a good file, every byte of it changed, offsets that
// point outside or back at themselves), none of which may crash or read
// outside what it was given (the native build runs under the address
// sanitizer; the Windows build loads the DLL beside the test under Wine).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exif/ExifDate.h"
#include "ExifJpeg.h"
#include "replace/Replacement.h"

namespace {

// The date found, as text, or "none"; the bytes are copied to a block of
// their exact size, so that a read past them is one the sanitizer sees.
std::string DateIn(const std::string& bytes) {
  const std::vector<unsigned char> block(bytes.begin(), bytes.end());
  const auto date = ExifDateTimeOriginal(block.data(), block.size());
  return date ? FormatDateTime("%Y-%m-%d %H:%M:%S", *date) : "none";
}

TEST(ExifDateTest, DateTable) {
  using exif_jpeg::Layout;
  auto with = [](void (*change)(Layout&)) {
    Layout layout;
    change(layout);
    return exif_jpeg::Jpeg(layout);
  };
  struct Row {
    const char* what;
    std::string bytes;
    const char* expected;
  } rows[] = {
      {"a JPEG, Intel byte order", exif_jpeg::Jpeg(), "2023-12-31 23:59:58"},
      {"Motorola byte order", with([](Layout& l) { l.bigEndian = true; }), "2023-12-31 23:59:58"},
      {"after a JFIF segment", with([](Layout& l) { l.jfifFirst = true; }), "2023-12-31 23:59:58"},
      {"a leap day", with([](Layout& l) { l.dateTimeOriginal = "2024:02:29 00:00:00"; }), "2024-02-29 00:00:00"},
      {"the EXIF block alone", exif_jpeg::Jpeg().substr(6, exif_jpeg::Jpeg().size() - 8), "2023-12-31 23:59:58"},
      {"a JPEG without EXIF", exif_jpeg::JpegWithoutExif(), "none"},
      {"no bytes", "", "none"},
      {"a text file", "just some text, no photo\n", "none"},
      {"a PNG's signature", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), "none"},
      {"a blank date", with([](Layout& l) { l.dateTimeOriginal = "    :  :     :  :  "; }), "none"},
      {"a date of zeros", with([](Layout& l) { l.dateTimeOriginal = "0000:00:00 00:00:00"; }), "none"},
      {"an impossible day", with([](Layout& l) { l.dateTimeOriginal = "2023:02:29 12:00:00"; }), "none"},
      {"an hour of 24", with([](Layout& l) { l.dateTimeOriginal = "2023:01:01 24:00:00"; }), "none"},
      {"dashes for colons", with([](Layout& l) { l.dateTimeOriginal = "2023-12-31 23:59:58"; }), "none"},
      {"a date cut short", with([](Layout& l) { l.dateTimeOriginal = "2023:12:31"; }), "none"},
      {"text after the date", with([](Layout& l) { l.dateTimeOriginal = "2023:12:31 23:59:58Z"; }), "none"},
      {"a date that is no ASCII entry", with([](Layout& l) { l.dateFormat = 7; }), "none"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(std::string(row.expected), DateIn(row.bytes));
  }
}

TEST(ExifDateTest, EveryCutOfAPhotoIsReadOrRefusedSafely) {
  const std::string jpeg = exif_jpeg::Jpeg();
  for (size_t length = 0; length < jpeg.size(); ++length) {
    SCOPED_TRACE(length);
    const std::string found = DateIn(jpeg.substr(0, length));
    if (found != "none") {
      EXPECT_EQ("2023-12-31 23:59:58", found);
    }
  }
}

TEST(ExifDateTest, EveryChangedByteIsReadOrRefusedSafely) {
  const std::string jpeg = exif_jpeg::Jpeg({"2023:12:31 23:59:58", true});
  for (size_t pos = 0; pos < jpeg.size(); ++pos) {
    for (const unsigned char value : {0x00, 0x7F, 0x80, 0xFF}) {
      SCOPED_TRACE(testing::Message() << "byte " << pos << " = " << static_cast<int>(value));
      std::string changed = jpeg;
      changed[pos] = static_cast<char>(value);
      DateIn(changed);
    }
  }
}

// Offsets and counts a hostile file sets: past the end, at the IFD itself,
// a count that would overflow a size.
TEST(ExifDateTest, HostileOffsetsAndCounts) {
  const std::string jpeg = exif_jpeg::Jpeg({"2023:12:31 23:59:58", true});
  // Big-endian: the TIFF starts at byte 12 (FFD8, FFE1, length, "Exif\0\0").
  const size_t tiff = 12;
  // IFD0 at 8 (its entry's value at 18, its next IFD at 22); the Exif
  // IFD at 26 (the date's count at 32, its offset at 36).
  struct Row {
    const char* what;
    size_t at;  // in the file
    std::string bytes;
  } rows[] = {
      {"IFD0 past the end", tiff + 4, std::string("\x7F\xFF\xFF\xFF", 4)},
      {"IFD0 at the header", tiff + 4, std::string("\0\0\0\0", 4)},
      {"a huge entry count in IFD0", tiff + 8, std::string("\xFF\xFF", 2)},
      {"the Exif IFD past the end", tiff + 18, std::string("\xFF\xFF\xFF\xF0", 4)},
      {"the Exif IFD is IFD0 again", tiff + 18, std::string("\0\0\0\x08", 4)},
      {"a date's count that wraps", tiff + 32, std::string("\xFF\xFF\xFF\xFF", 4)},
      {"a date's offset past the end", tiff + 36, std::string("\xFF\xFF\xFF\xF0", 4)},
      {"IFD0's next IFD at itself", tiff + 22, std::string("\0\0\0\x08", 4)},
      {"a segment length beyond the file", 4, std::string("\xFF\xFF", 2)},
      {"a segment length of zero", 4, std::string("\0\0", 2)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::string changed = jpeg;
    changed.replace(row.at, row.bytes.size(), row.bytes);
    const std::string found = DateIn(changed);
    if (found != "none") {
      EXPECT_EQ("2023-12-31 23:59:58", found);
    }
  }
}

}  // namespace
