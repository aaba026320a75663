/*
 * Rewrites one file name at a time: SubstituteName repeats Substitute until a step changes
 * nothing, or stops after one step outside replace-all mode; a set matcher takes over from this
 * literal search.
 */
#include "RenameJob.h"

#include "Matcher.h"

int CRenameJob::s_nLastPos = 0;

void CRenameJob::SetUp(const CString& dir, const CString& search, const CString& replace, int bNoReplace,
                       int bReplaceAll) {
  m_strDir = dir;
  m_strSearch = search;
  m_strReplace = replace;
  m_bNoReplace = bNoReplace;
  m_bReplaceAll = bReplaceAll;
}

void CRenameJob::GetCounts(int32_t* pnRenamed, int32_t* pnFailed) const {
  *pnRenamed = m_nRenamed;
  *pnFailed = m_nFailed;
}

CString CRenameJob::Substitute(CString name, int bContinue) {
  // An empty search text would match everywhere and grow the name forever.
  if (m_strSearch.IsEmpty()) {
    s_nLastPos = -1;
    return name;
  }
  int start = 0;
  if (bContinue == 0) {
    s_nLastPos = 0;
  } else {
    // Skipping the inserted text keeps a replacement that contains the search text from matching
    // itself: "a" to "aa" turns "ba" into "baa", and the next start is 1 + 2 = 3, the end.
    start = s_nLastPos + m_strReplace.GetLength();
  }
  if (name.GetLength() <= start) return name;
  s_nLastPos = name.Find(m_strSearch, start);
  if (s_nLastPos >= 0) {
    name.Delete(s_nLastPos, m_strSearch.GetLength());
    name.Insert(s_nLastPos, m_strReplace);
  }
  return name;
}

bool CRenameJob::SubstituteName(const CString& name, CString& newName) {
  if (m_pMatcher != nullptr) return SubstituteMatches(*m_pMatcher, name, m_bReplaceAll != 0, newName);
  newName = name;
  int bChanged = 0;
  for (;;) {
    const CString before = newName;
    newName = Substitute(newName, bChanged);
    // No further match, or a replacement equal to the search text.
    if (newName == before) break;
    bChanged = 1;
    if (m_bReplaceAll == 0) break;
  }
  return bChanged != 0;
}
