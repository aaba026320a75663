#include "TextFile.h"

#include <cstring>
#include <string>

#include "Platform.h"

bool CTextFile::OpenForReading(const char* path) {
  Attach(OpenTextStream(path, false));
  return m_stream != nullptr;
}

bool CTextFile::OpenForAppend(const char* path) {
  Attach(OpenTextStream(path, true));
  return m_stream != nullptr;
}

void CTextFile::Close() {
  if (m_stream) std::fclose(m_stream);
  m_stream = nullptr;
}

bool CTextFile::ReadLine(CString& line) {
  if (!m_stream) return false;
  std::string text;
  char chunk[512];
  bool readAny = false;
  while (std::fgets(chunk, sizeof chunk, m_stream)) {
    readAny = true;
    const size_t length = std::strlen(chunk);
    if (length > 0 && chunk[length - 1] == '\n') {
      text.append(chunk, length - 1);
      if (kTextModeStripsCR && !text.empty() && text.back() == '\r') text.pop_back();
      line = CString(text);
      return true;
    }
    text.append(chunk, length);
  }
  if (!readAny || std::ferror(m_stream)) return false;
  if (kTextModeStripsCR && !text.empty() && text.back() == '\r') text.pop_back();
  line = CString(text);
  return true;
}

bool CTextFile::WriteLine(const char* text) {
  if (!m_stream) return false;
  const bool written = std::fputs(text, m_stream) >= 0 && std::fputc('\n', m_stream) != EOF;
  return std::fflush(m_stream) == 0 && written;
}
