#include "TextFile.h"

#include <cstring>
#include <string>

#include "Platform.h"

namespace {
// What ReadLine's chunk holds where no read has stored anything.
constexpr char kChunkFill = 'x';
}  // namespace

CTextFile::CTextFile() { std::memset(m_chunk, kChunkFill, sizeof m_chunk); }

bool CTextFile::OpenForReading(const char* path) {
  Attach(OpenTextStream(path, false, m_opened));
  return m_stream != nullptr;
}

bool CTextFile::OpenForAppend(const char* path) {
  Attach(OpenTextStream(path, true, m_opened));
  return m_stream != nullptr;
}

bool CTextFile::GetState(CFileState& state) const {
  return m_stream && StreamStateOnVolume(m_stream, m_opened.volume, state);
}

void CTextFile::Close() {
  if (m_stream) std::fclose(m_stream);
  m_stream = nullptr;
}

bool CTextFile::ReadLine(CString& line) {
  if (!m_stream) return false;
  std::string text;
  bool readAny = false;
  // fgets ends what it read with a zero byte, but a zero byte read from the
  // file looks the same, so the length comes from the fill instead: the
  // first LF ends the line; without one the chunk is full, or at the end of
  // the file its last zero byte ends what was read.
  while (std::fgets(m_chunk, kChunkSize, m_stream)) {
    readAny = true;
    const void* lineEnd = std::memchr(m_chunk, '\n', kChunkSize - 1);
    size_t length = kChunkSize - 1;
    if (lineEnd) {
      length = static_cast<size_t>(static_cast<const char*>(lineEnd) - m_chunk) + 1;
    } else {
      while (m_chunk[length] != '\0') --length;
    }
    text.append(m_chunk, lineEnd ? length - 1 : length);
    std::memset(m_chunk, kChunkFill, length + 1);
    if (lineEnd) {
      if (kTextModeStripsCR && !text.empty() && text.back() == '\r') text.pop_back();
      line = CString(text);
      return true;
    }
  }
  // After a failed read the chunk's content is undefined.
  if (std::ferror(m_stream)) std::memset(m_chunk, kChunkFill, sizeof m_chunk);
  if (!readAny || std::ferror(m_stream)) return false;
  if (kTextModeStripsCR && !text.empty() && text.back() == '\r') text.pop_back();
  line = CString(text);
  return true;
}

bool CTextFile::WriteLine(const char* text) {
  if (!m_stream) return false;
  std::string line = text;
  line += '\n';
  const bool written = std::fwrite(line.data(), 1, line.size(), m_stream) == line.size();
  return std::fflush(m_stream) == 0 && written;
}

namespace {

CVolumeScope*& InnermostScope() {
  static CVolumeScope* innermost = nullptr;
  return innermost;
}

}  // namespace

CVolumeScope::CVolumeScope() : m_cache(NewCache()), m_outer(InnermostScope()) { InnermostScope() = this; }

CVolumeScope::~CVolumeScope() {
  // Scopes may end in another order than they began (an undo lets go of
  // each folder once its part is moved): this one leaves the chain where
  // it is in it.
  CVolumeScope** link = &InnermostScope();
  while (*link && *link != this) link = &(*link)->m_outer;
  if (*link) *link = m_outer;
  DeleteCache(m_cache);
}

void* CVolumeScope::Innermost() { return InnermostScope() ? InnermostScope()->m_cache : nullptr; }
