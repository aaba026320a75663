// The directory listing, live: an entry renamed meanwhile can come again
// under its new name.
#pragma once

#include <cstdint>
#include <memory>

#include "CString.h"

// Attribute bits of a listed entry, as Windows reports them.
constexpr uint32_t kAttributeHidden = 0x02;
constexpr uint32_t kAttributeDirectory = 0x10;

struct FindEntry {
  CString name;
  uint32_t attributes = 0;
  // Windows: the entry's real name holds a character that the system's
  // code page cannot write, and `name` is only the system's likeness of it
  // (a best-fit letter or "?" for each such character). No file has that
  // name: nothing done through it reaches this entry.
  bool outsideCodePage = false;
};

// What a platform's listing provides; the backend of CFileFind.
class FindSource {
 public:
  virtual ~FindSource() = default;
  virtual bool Next(FindEntry& entry) = 0;
  // Called as `entry` becomes CFileFind's current one (Next has read one
  // ahead by then). The platforms' listings hand over whole entries; a
  // listing that looks its entries up only when they are reached (a
  // test's, which has the pass meet a renamed file again) finishes them
  // here.
  virtual void Reached(FindEntry& /*entry*/) {}
};
std::unique_ptr<FindSource> StartPlatformFind(const CString& pattern, FindEntry& first);

// Whether a listing of the last part `pattern` (which may hold wildcards)
// yields an entry named `name`, as the platform's listing matches names.
bool PatternMatchesName(const char* pattern, const char* name);

class CFileFind {
 public:
  CFileFind() = default;
  CFileFind(const CFileFind&) = delete;
  CFileFind& operator=(const CFileFind&) = delete;
  ~CFileFind() { Close(); }

  // True when the pattern yields at least one entry; none is current yet.
  bool FindFile(const CString& pattern);
  // The same over a listing already started elsewhere (a held folder's),
  // whose first entry is `first`; false for none.
  bool FindIn(std::unique_ptr<FindSource> source, const FindEntry& first);
  // Makes the next entry current; returns whether a further one follows.
  bool FindNext();
  void Close();

  CString GetFileName() const { return m_current.name; }
  uint32_t GetAttributes() const { return m_current.attributes; }
  bool IsDots() const { return m_current.name == "." || m_current.name == ".."; }
  bool IsHidden() const { return (m_current.attributes & kAttributeHidden) != 0; }
  bool IsDirectory() const { return (m_current.attributes & kAttributeDirectory) != 0; }
  // See FindEntry::outsideCodePage; always false on POSIX.
  bool IsNameOutsideCodePage() const { return m_current.outsideCodePage; }

 private:
  std::unique_ptr<FindSource> m_source;
  FindEntry m_current;
  FindEntry m_next;
  bool m_hasNext = false;
};
