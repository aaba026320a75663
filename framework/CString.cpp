/*
 * Byte-indexed searching, editing and printf-style formatting over one std::string; only the
 * search looks at character boundaries.
 */
#include "CString.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Mbcs.h"

int CString::Find(const char* sub, int start) const {
  const int subLength = sub ? static_cast<int>(std::strlen(sub)) : 0;
  const int length = GetLength();
  if (subLength == 0 || start < 0) return -1;
  const char* text = m_text.data();
  // `start` must itself begin a character: in 83 69 (ナ) a search for "i" from 0 steps over both
  // bytes, but from 1 it would match the trail byte.
  for (int pos = start; pos + subLength <= length; pos += CharSizeAt(text, length, pos)) {
    if (std::memcmp(text + pos, sub, static_cast<size_t>(subLength)) == 0) return pos;
  }
  return -1;
}

int CString::Delete(int index, int count) {
  const int length = GetLength();
  if (index >= 0 && index < length && count > 0) {
    // A count past the end erases just up to the end.
    m_text.erase(static_cast<size_t>(index), static_cast<size_t>(count));
  }
  return GetLength();
}

int CString::Insert(int index, const char* text) {
  if (index < 0) index = 0;
  if (index > GetLength()) index = GetLength();
  m_text.insert(static_cast<size_t>(index), text ? text : "");
  return GetLength();
}

void CString::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list probe;
  // Measuring consumes an argument list, so it runs on a copy and `args` stays fresh for the
  // second call.
  va_copy(probe, args);
  const int needed = std::vsnprintf(nullptr, 0, format, probe);
  va_end(probe);
  if (needed < 0) {
    m_text.clear();
  } else {
    // One byte extra for the terminator vsnprintf writes; the resize below drops it.
    m_text.assign(static_cast<size_t>(needed) + 1, '\0');
    std::vsnprintf(m_text.data(), m_text.size(), format, args);
    m_text.resize(static_cast<size_t>(needed));
  }
  va_end(args);
}
