#include "PassListing.h"

#include <algorithm>

#include "File.h"
#include "FolderCheck.h"
#include "Messages.h"
#include "Platform.h"

namespace {

const char kTakenByEarlierRename[] = TrNoop("failed: an earlier rename of this pass took the new name");
const char kTaken[] = TrNoop("failed: the new name is taken");
const char kNotCreatable[] = TrNoop("failed: no file can have the new name");

}  // namespace

CPassListing::CPassListing(COutput& output) : m_output(output) {}

void CPassListing::Begin(const CString& dir, int total, bool listFiles, bool drawBar, int columns) {
  m_dir = dir;
  m_folderParts.clear();
  m_folderPath = dir;
  m_listFiles = listFiles;
  if (drawBar) m_bar = std::make_unique<CProgressBar>(m_output, total, columns, CProgressBar::Clock::now());
}

void CPassListing::SetFolder(const std::vector<CString>& parts, const CString& path) {
  m_folderParts = parts;
  m_folderPath = path;
}

void CPassListing::End() {
  if (m_bar) m_bar->Finish(CProgressBar::Clock::now());
}

void CPassListing::OnExamined() {
  if (m_bar) m_bar->Step(CProgressBar::Clock::now());
}

void CPassListing::OnRenaming(const CString& oldPath, const CString& newPath) {
  m_underWay = true;
  m_underWayOld = oldPath;
  m_underWayNew = newPath;
}

void CPassListing::OnRenamed(const CString& oldPath, const CString& newPath) {
  m_underWay = false;
  m_renamedKeys.insert(CFile::NameKey(newPath));
  List(oldPath, newPath, nullptr);
}

void CPassListing::OnFailed(const CString& oldPath, const CString& newPath, ProbeResult why) {
  // The pass counts a name that no file can have as it counts a taken one;
  // the listing tells which, and why. A name with a wildcard is looked up
  // as a pattern, which may find another file: it is still the name that
  // fails, not a file under it.
  const char* failure = nullptr;
  if (why != ProbeResult::taken || CFile::RefusesNewName(newPath)) {
    const size_t skip = std::min(static_cast<size_t>(m_dir.GetLength()) + 1, newPath.str().size());
    failure = WhyNoFileCanHave(m_dir.str(), newPath.str().substr(skip), newPath.str());
    if (!failure && why != ProbeResult::taken) failure = kNotCreatable;
  }
  if (!failure) failure = m_renamedKeys.count(CFile::NameKey(newPath)) ? kTakenByEarlierRename : kTaken;
  List(oldPath, newPath, failure);
}

bool CPassListing::RenameUnderWay(CString& oldPath, CString& newPath) const {
  if (!m_underWay) return false;
  oldPath = m_underWayOld;
  newPath = m_underWayNew;
  return true;
}

void CPassListing::WriteRename(OutStream stream, const CString& oldPath, const CString& newPath) {
  // Both paths are the folder, one separator and the name.
  const size_t skip = static_cast<size_t>(m_folderPath.GetLength()) + 1;
  WriteFolderPrefix(stream);
  m_output.WriteName(stream, oldPath.str().substr(std::min(skip, oldPath.str().size())));
  m_output.Write(stream, TextKind::program, " -> ");
  WriteFolderPrefix(stream);
  m_output.WriteName(stream, newPath.str().substr(std::min(skip, newPath.str().size())));
}

void CPassListing::WriteFolderPrefix(OutStream stream) {
  // The separator is shown as itself, not as a name's backslash.
  for (const CString& part : m_folderParts) {
    m_output.WriteName(stream, part.str());
    m_output.Write(stream, TextKind::program, std::string(1, kPathSeparator));
  }
}

void CPassListing::List(const CString& oldPath, const CString& newPath, const char* failure) {
  if (!m_listFiles) return;
  // On one terminal the bar makes way for the line and comes back under it.
  const bool shared = m_bar && m_output.IsTerminal(OutStream::out);
  if (shared) m_bar->Hide();
  WriteRename(OutStream::out, oldPath, newPath);
  m_output.Write(OutStream::out, TextKind::program, failure ? std::string(": ") + Tr(failure) + "\n" : "\n");
  if (shared) m_bar->Show();
}
