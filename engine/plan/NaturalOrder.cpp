#include "plan/NaturalOrder.h"

#include <algorithm>
#include <cstring>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char Folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

int Sign(int value) { return (value > 0) - (value < 0); }

// A name read character by character; a lead byte cut off by the name's
// end is a character of its own.
class CCharReader {
 public:
  CCharReader(CharRule rule, const CString& name) : m_rule(rule), m_text(name.GetString()), m_length(name.GetLength()) {}
  bool AtEnd() const { return m_pos >= m_length; }
  int Pos() const { return m_pos; }
  const char* Text() const { return m_text; }
  int SizeHere() const { return std::min(CharSizeAtBy(m_rule, m_text, m_length, m_pos), m_length - m_pos); }
  // A digit is a character of one byte, so no second byte is ever one.
  bool AtDigit() const { return !AtEnd() && IsDigit(m_text[m_pos]) && SizeHere() == 1; }
  void Skip(int size) { m_pos += size; }
  // The run of digits here: where its value's first significant digit is
  // and where the run ends.
  void TakeDigits(int& significant, int& end) {
    const int start = m_pos;
    while (AtDigit()) ++m_pos;
    end = m_pos;
    significant = start;
    while (significant < end - 1 && m_text[significant] == '0') ++significant;
  }

 private:
  CharRule m_rule;
  const char* m_text;
  int m_length;
  int m_pos = 0;
};

// Two characters as the order sees them: their bytes with an ASCII letter
// folded. Every character that is no digit compares the same way against
// every digit (the digits' bytes lie together, and no other character
// begins with one), so a run of digits can stand where its first digit is.
int CompareChars(const char* a, int sizeA, const char* b, int sizeB) {
  const int common = std::min(sizeA, sizeB);
  for (int i = 0; i < common; ++i) {
    const unsigned char x = static_cast<unsigned char>(sizeA == 1 ? Folded(a[i]) : a[i]);
    const unsigned char y = static_cast<unsigned char>(sizeB == 1 ? Folded(b[i]) : b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return Sign(sizeA - sizeB);
}

}  // namespace

int CompareNatural(CharRule rule, const CString& a, const CString& b) {
  CCharReader x(rule, a), y(rule, b);
  // The first run of digits of equal value but unequal length: the longer
  // one (more leading zeros) first.
  int zeros = 0;
  while (!x.AtEnd() && !y.AtEnd()) {
    if (x.AtDigit() && y.AtDigit()) {
      int sigX = 0, endX = 0, sigY = 0, endY = 0;
      const int startX = x.Pos(), startY = y.Pos();
      x.TakeDigits(sigX, endX);
      y.TakeDigits(sigY, endY);
      const int lengthX = endX - sigX, lengthY = endY - sigY;
      if (lengthX != lengthY) return lengthX < lengthY ? -1 : 1;
      const int digits = std::memcmp(x.Text() + sigX, y.Text() + sigY, static_cast<size_t>(lengthX));
      if (digits != 0) return Sign(digits);
      if (zeros == 0) zeros = Sign((endY - startY) - (endX - startX));
      continue;
    }
    const int sizeX = x.SizeHere(), sizeY = y.SizeHere();
    const int chars = CompareChars(x.Text() + x.Pos(), sizeX, y.Text() + y.Pos(), sizeY);
    if (chars != 0) return chars;
    x.Skip(sizeX);
    y.Skip(sizeY);
  }
  if (!x.AtEnd() || !y.AtEnd()) return x.AtEnd() ? -1 : 1;
  if (zeros != 0) return zeros;
  return Sign(a.str().compare(b.str()));
}

bool ParseSortKey(const char* text, SortKey& key) {
  static const struct {
    const char* name;
    SortKey key;
  } kKeys[] = {{"natural", SortKey::natural}, {"name", SortKey::name}, {"mtime", SortKey::mtime}, {"size", SortKey::size}};
  for (const auto& entry : kKeys) {
    if (std::strcmp(text, entry.name) == 0) {
      key = entry.key;
      return true;
    }
  }
  return false;
}

int CEntryOrder::Compare(const CSortedEntry& a, const CSortedEntry& b) const {
  switch (m_key) {
    case SortKey::natural:
      break;
    case SortKey::name:
      return Sign(a.name.str().compare(b.name.str()));
    case SortKey::mtime:
      if (a.mtime != b.mtime) return a.mtime < b.mtime ? -1 : 1;
      break;
    case SortKey::size:
      if (a.size != b.size) return a.size < b.size ? -1 : 1;
      break;
  }
  return CompareNatural(m_rule, a.name, b.name);
}

void SortEntries(std::vector<CSortedEntry>& entries, const CEntryOrder& order) {
  std::stable_sort(entries.begin(), entries.end(), order);
}
