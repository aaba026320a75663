// The directory listing, live: an entry renamed meanwhile can come again
// under its new name.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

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
  bool Advance(FindEntry& next);
  FindEntry Resolve(const FindEntry& next) const;

  std::unique_ptr<FindSource> m_source;
  CString m_directory;  // the pattern's directory part, with its separator
  FindEntry m_current;
  FindEntry m_next;  // an extra entry's name, not yet looked up
  bool m_nextIsExtra = false;
  bool m_hasNext = false;
  size_t m_extrasTaken = 0;
};

// Test seam. A live listing meets a renamed file again only when the
// platform's directory reading happens to reach it, which no test can
// arrange (Wine reads a whole directory when its listing starts). While one
// of these lives, every listing started yields `names` after its real
// entries, each looked up on disk when it becomes current (one missing by
// then comes as a "." entry, which no caller takes). Its end restores the
// entries before it: no test leaves them to the next. The program never
// makes one.
class CExtraListingEntries {
 public:
  explicit CExtraListingEntries(std::vector<CString> names);
  ~CExtraListingEntries();
  CExtraListingEntries(const CExtraListingEntries&) = delete;
  CExtraListingEntries& operator=(const CExtraListingEntries&) = delete;

 private:
  std::vector<CString> m_before;
};
