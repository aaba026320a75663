// A photo as a camera writes it, made by the test itself: a minimal JPEG
// (start of image, an APP1 segment with EXIF, end of image) whose EXIF holds
// IFD0 with the pointer to the Exif IFD, and there DateTimeOriginal.
#pragma once

#include <cstdint>
#include <string>

namespace exif_jpeg {

struct Layout {
  std::string dateTimeOriginal = "2023:12:31 23:59:58";  // without its zero; 19 characters as a camera writes it
  bool bigEndian = false;                                // "MM" (Motorola) instead of "II" (Intel)
  uint16_t dateFormat = 2;                               // ASCII
  bool jfifFirst = false;                                // an APP0 JFIF segment before the APP1
};

inline void Put16(std::string& out, uint16_t value, bool bigEndian) {
  const char high = static_cast<char>(value >> 8), low = static_cast<char>(value & 0xFF);
  out += bigEndian ? high : low;
  out += bigEndian ? low : high;
}

inline void Put32(std::string& out, uint32_t value, bool bigEndian) {
  Put16(out, static_cast<uint16_t>(bigEndian ? value >> 16 : value & 0xFFFF), bigEndian);
  Put16(out, static_cast<uint16_t>(bigEndian ? value & 0xFFFF : value >> 16), bigEndian);
}

// The TIFF structure inside the APP1 segment, offsets from its start.
inline std::string Tiff(const Layout& layout) {
  const bool be = layout.bigEndian;
  std::string date = layout.dateTimeOriginal;
  date += '\0';
  std::string tiff = be ? "MM" : "II";
  Put16(tiff, 42, be);
  Put32(tiff, 8, be);  // IFD0 right after the header
  // IFD0: one entry, the Exif IFD's offset; no next IFD.
  const uint32_t exifIfd = 8 + 2 + 12 + 4;
  Put16(tiff, 1, be);
  Put16(tiff, 0x8769, be);
  Put16(tiff, 4, be);  // LONG
  Put32(tiff, 1, be);
  Put32(tiff, exifIfd, be);
  Put32(tiff, 0, be);
  // The Exif IFD: DateTimeOriginal, its text after the IFD.
  const uint32_t text = exifIfd + 2 + 12 + 4;
  Put16(tiff, 1, be);
  Put16(tiff, 0x9003, be);
  Put16(tiff, layout.dateFormat, be);
  Put32(tiff, static_cast<uint32_t>(date.size()), be);
  if (date.size() <= 4) {
    std::string inPlace = date;
    inPlace.resize(4, '\0');
    tiff += inPlace;
  } else {
    Put32(tiff, text, be);
  }
  Put32(tiff, 0, be);
  if (date.size() > 4) tiff += date;
  return tiff;
}

inline std::string Segment(unsigned char marker, const std::string& body) {
  std::string segment = "\xFF";
  segment += static_cast<char>(marker);
  Put16(segment, static_cast<uint16_t>(body.size() + 2), true);
  return segment + body;
}

inline std::string Jpeg(const Layout& layout = Layout()) {
  std::string jpeg = "\xFF\xD8";
  if (layout.jfifFirst) jpeg += Segment(0xE0, std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14));
  jpeg += Segment(0xE1, std::string("Exif\0\0", 6) + Tiff(layout));
  jpeg += "\xFF\xD9";
  return jpeg;
}

// A JPEG with no EXIF at all: only its JFIF segment.
inline std::string JpegWithoutExif() {
  return "\xFF\xD8" + Segment(0xE0, std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14)) + "\xFF\xD9";
}

}  // namespace exif_jpeg
