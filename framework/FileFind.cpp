#include "FileFind.h"

#include <utility>

#include "Mbcs.h"

namespace {

std::vector<CString>& ExtraEntries() {
  static std::vector<CString> extras;
  return extras;
}

// The directory part of a pattern, up to and including its last separator.
CString DirectoryOf(const CString& pattern) {
  return CString(pattern.GetString(), LastPartStart(pattern.GetString(), pattern.GetLength()));
}

}  // namespace

CExtraListingEntries::CExtraListingEntries(std::vector<CString> names) : m_before(std::move(ExtraEntries())) {
  ExtraEntries() = std::move(names);
}

CExtraListingEntries::~CExtraListingEntries() { ExtraEntries() = std::move(m_before); }

bool CFileFind::FindFile(const CString& pattern) {
  Close();
  m_source = StartPlatformFind(pattern, m_next);
  m_hasNext = m_source != nullptr;
  m_nextIsExtra = false;
  m_extrasTaken = 0;
  if (m_hasNext) m_directory = DirectoryOf(pattern);
  return m_hasNext;
}

bool CFileFind::Advance(FindEntry& next) {
  m_nextIsExtra = false;
  if (m_source->Next(next)) return true;
  if (m_extrasTaken >= ExtraEntries().size()) return false;
  next.name = ExtraEntries()[m_extrasTaken++];
  m_nextIsExtra = true;
  return true;
}

FindEntry CFileFind::Resolve(const FindEntry& next) const {
  if (!m_nextIsExtra) return next;
  FindEntry found;
  if (!StartPlatformFind(m_directory + next.name, found)) found.name = ".";
  return found;
}

bool CFileFind::FindNext() {
  if (!m_hasNext) return false;
  m_current = Resolve(m_next);
  m_hasNext = Advance(m_next);
  return m_hasNext;
}

void CFileFind::Close() {
  m_source.reset();
  m_hasNext = false;
}
