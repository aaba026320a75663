// The one order in which the command line takes a folder's entries: the
// listing, conflicts (the first in order wins) and every counter follow it.
#pragma once

#include <cstdint>
#include <vector>

#include "CString.h"
#include "Mbcs.h"

// The natural order of two names, by characters of `rule` (bytes, cp932 or
// utf8): ASCII letters compared folded to small letters, a run of ASCII
// digits compared as the number it writes (IMG_2 before IMG_10), every
// other character by its bytes; among names equal so far, the one whose
// first differing run of digits is longer comes first (IMG_01 before
// IMG_1), then byte order. Negative, zero (the same bytes) or positive. A
// strict weak ordering; in fact a total one, as only equal names tie.
int CompareNatural(CharRule rule, const CString& a, const CString& b);

// The same as an ordering for containers and sorts.
class CNaturalOrder {
 public:
  explicit CNaturalOrder(CharRule rule) : m_rule(rule) {}
  bool operator()(const CString& a, const CString& b) const { return CompareNatural(m_rule, a, b) < 0; }

 private:
  CharRule m_rule;
};

// The orders --sort chooses.
enum class SortKey {
  natural,  // CompareNatural
  name,     // the names' bytes
  mtime,    // the oldest first
  size,     // the smallest first
};

// The key --sort names ("natural", "name", "mtime", "size"); false for any
// other text.
bool ParseSortKey(const char* text, SortKey& key);

// What the order of --sort reads of a listed entry.
struct CSortedEntry {
  CString name;
  int64_t mtime = 0;  // the modification time, in the platform's units (only compared)
  uint64_t size = 0;
};

// --sort KEY [--reverse] over entries: by the key, ties broken by the
// natural order; --reverse turns the whole order round (ties too), so the
// listing reads upside down. A strict weak ordering (total on distinct
// names).
class CEntryOrder {
 public:
  CEntryOrder(CharRule rule, SortKey key, bool reverse) : m_rule(rule), m_key(key), m_reverse(reverse) {}
  bool operator()(const CSortedEntry& a, const CSortedEntry& b) const {
    return m_reverse ? Compare(b, a) < 0 : Compare(a, b) < 0;
  }
  int Compare(const CSortedEntry& a, const CSortedEntry& b) const;

 private:
  CharRule m_rule;
  SortKey m_key;
  bool m_reverse;
};

// Sorts `entries` by `order`.
void SortEntries(std::vector<CSortedEntry>& entries, const CEntryOrder& order);
