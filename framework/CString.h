// A byte string in the system's multibyte code page. Lengths and positions
// are byte counts; equality is exact byte equality.
#pragma once

#include <string>
#include <utility>

class CString {
 public:
  CString() = default;
  CString(const char* text) : m_text(text ? text : "") {}
  CString(const char* text, int length) : m_text(text, static_cast<size_t>(length)) {}
  CString(std::string text) : m_text(std::move(text)) {}

  int GetLength() const { return static_cast<int>(m_text.size()); }
  bool IsEmpty() const { return m_text.empty(); }
  void Empty() { m_text.clear(); }
  char GetAt(int index) const { return m_text[static_cast<size_t>(index)]; }
  const char* GetString() const { return m_text.c_str(); }
  operator const char*() const { return m_text.c_str(); }
  const std::string& str() const { return m_text; }

  // Position of the first occurrence of `sub` at or after `start`, or -1.
  // A match begins only where a character of the multibyte code page begins:
  // after a mismatch the search moves on by one whole character. An empty
  // `sub` is never found.
  int Find(const char* sub, int start = 0) const;

  // Both return the new length; out-of-range arguments are clamped.
  int Delete(int index, int count = 1);
  int Insert(int index, const char* text);

  // Replaces the text by printf-style formatting.
  void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));

  CString& operator+=(const CString& other) { m_text += other.m_text; return *this; }
  CString& operator+=(const char* text) { m_text += text ? text : ""; return *this; }
  CString& operator+=(char c) { m_text += c; return *this; }

  friend CString operator+(CString a, const CString& b) { return a += b; }
  friend CString operator+(CString a, const char* b) { return a += b; }
  friend CString operator+(const char* a, const CString& b) { return CString(a) += b; }
  friend CString operator+(CString a, char b) { return a += b; }

  friend bool operator==(const CString& a, const CString& b) { return a.m_text == b.m_text; }
  friend bool operator==(const CString& a, const char* b) { return a.m_text == (b ? b : ""); }
  friend bool operator==(const char* a, const CString& b) { return b == a; }
  friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
  friend bool operator!=(const CString& a, const char* b) { return !(a == b); }
  friend bool operator!=(const char* a, const CString& b) { return !(b == a); }

 private:
  std::string m_text;
};
