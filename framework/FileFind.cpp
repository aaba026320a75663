/*
 * Reads one entry ahead of the current one, so that FindNext can tell whether another follows; the
 * last entry therefore arrives with a false return.
 */
#include "FileFind.h"

#include <utility>

bool CFileFind::FindFile(const CString& pattern) {
  Close();
  m_source = StartPlatformFind(pattern, m_next);
  m_hasNext = m_source != nullptr;
  return m_hasNext;
}

bool CFileFind::FindIn(std::unique_ptr<FindSource> source, const FindEntry& first) {
  Close();
  m_source = std::move(source);
  m_next = first;
  m_hasNext = m_source != nullptr;
  return m_hasNext;
}

bool CFileFind::FindNext() {
  if (!m_hasNext) return false;
  m_current = m_next;
  m_source->Reached(m_current);
  m_hasNext = m_source->Next(m_next);
  return m_hasNext;
}

void CFileFind::Close() {
  // m_current is left alone, so its name stays readable.
  m_source.reset();
  m_hasNext = false;
}
