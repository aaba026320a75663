/*
 * Answers a pass's probes, lookups and renames from tables laid over the real folder. A rename
 * changes only the tables: the old name becomes freed, the new one taken, and the file's real
 * place on the disk is remembered under its new name. Probes and state queries consult the tables
 * first and ask the disk about names they do not settle. These tables are keyed by CFile::NameKey,
 * while the journal sets compare paths exactly as spelled. StartJournal must come before the
 * probes, or the journal's own name would not count as taken.
 */
#include "DryRunMedium.h"

#include <cstring>

#include "File.h"
#include "FileFind.h"
#include "Mbcs.h"
#include "TextFile.h"

namespace {

CString DirectoryPart(const CString& path) {
  return CString(path.GetString(), LastPartStart(path.GetString(), path.GetLength()));
}
const char* LastPart(const CString& path) { return path.GetString() + LastPartStart(path.GetString(), path.GetLength()); }

bool HasWildcardInLastPart(const CString& path) { return std::strpbrk(LastPart(path), "*?") != nullptr; }

}  // namespace

CPassMedium::Start CDryRunMedium::StartJournal(const CString& journal) {
  m_journalPath = journal;
  m_journalKey = CFile::NameKey(journal);
  CFileState state;
  if (CFile::GetState(journal, state)) {
    CTextFile probe;
    return probe.OpenForReading(journal) ? Start::started : Start::unplaceable;
  }
  // Its directory, without the separator at its end (a root keeps it).
  std::string directory = DirectoryPart(journal).str();
  // "C:\tmp\" becomes "C:\tmp", but "C:\" keeps its separator because a colon stands before it.
  if (directory.size() > 1 && directory[directory.size() - 2] != ':') directory.pop_back();
  CFileState directoryState;
  return CFile::GetState(directory.c_str(), directoryState) ? Start::started : Start::unplaceable;
}

bool CDryRunMedium::JournalContains(const CString& fullPath) {
  return m_journal.count(fullPath.str()) != 0 || m_movedAway.count(fullPath.str()) != 0;
}

void CDryRunMedium::JournalAppend(const CString& fullPath) { m_journal.insert(fullPath.str()); }

ProbeResult CDryRunMedium::ProbeTarget(const CString& path) {
  // The pass's probe fails to create a name with wildcards and then looks
  // it up as a pattern.
  if (HasWildcardInLastPart(path)) return ProbePattern(path);
  const std::string key = CFile::NameKey(path);
  if (m_taken.count(key) != 0 || key == m_journalKey) return ProbeResult::taken;
  // The disk still holds the file under a freed name, so a probe there would wrongly find it
  // taken.
  if (m_freed.count(key) != 0) return CFile::RefusesNewName(path) ? ProbeResult::notCreatable : ProbeResult::free;
  return ProbeOnDisk(m_folder, path);
}

ProbeResult CDryRunMedium::ProbePattern(const CString& path) const {
  const CString directory = DirectoryPart(path);
  const std::string directoryKey = CFile::NameKey(directory);
  FindEntry entry;
  std::unique_ptr<FindSource> source = m_folder.Find(path, entry);
  for (bool more = source != nullptr; more; more = source->Next(entry)) {
    // An entry that a simulated rename moved away no longer counts; names that exist only in the
    // simulation are matched below.
    if (m_freed.count(CFile::NameKey(directory + entry.name)) == 0) return ProbeResult::taken;
  }
  auto matches = [&](const CString& taken) {
    return CFile::NameKey(DirectoryPart(taken)) == directoryKey && PatternMatchesName(LastPart(path), LastPart(taken));
  };
  if (!m_journalPath.IsEmpty() && matches(m_journalPath)) return ProbeResult::taken;
  for (const auto& taken : m_taken) {
    if (matches(taken.second)) return ProbeResult::taken;
  }
  return ProbeResult::notCreatable;
}

void CDryRunMedium::Rename(const CString& oldPath, const CString& newPath) {
  const std::string oldKey = CFile::NameKey(oldPath);
  const std::string newKey = CFile::NameKey(newPath);
  m_movedAway.insert(oldPath.str());
  const auto origin = m_origin.find(oldKey);
  // Follows chains: after a to b, renaming b to c finds a as the origin of b and records a for c.
  const CString onDisk = origin != m_origin.end() ? origin->second : oldPath;
  if (origin != m_origin.end()) m_origin.erase(origin);
  m_origin[newKey] = onDisk;
  m_taken.erase(oldKey);
  // Freed before taken: when both paths share one key, the name must end as taken.
  m_freed.insert(oldKey);
  m_freed.erase(newKey);
  m_taken[newKey] = newPath;
}

bool CDryRunMedium::FileState(const CString& path, CFileState& state) {
  const std::string key = CFile::NameKey(path);
  const auto origin = m_origin.find(key);
  if (origin != m_origin.end()) return m_folder.GetState(origin->second, state);
  if (m_freed.count(key) != 0) return false;
  return m_folder.GetState(path, state);
}
