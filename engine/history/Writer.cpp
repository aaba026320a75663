#include "history/Writer.h"

#include <exception>

#include "File.h"
#include "Mbcs.h"
#include "Platform.h"
#include "System.h"
#include "history/Store.h"

namespace {

CString RealPath(const CString& dir) {
  CString real;
  return RealDirectoryPath(dir, real) ? real : dir;
}

}  // namespace

CHistoryWriter::CHistoryWriter(const CHistorySubject& subject, const CHistoryOptions& options)
    : m_options(options), m_run(options.run ? options.run : &m_ownRun), m_pathsDir(subject.dir),
      m_exceptions(std::uncaught_exceptions()) {
  if (!options.run) m_ownRun.root = subject.dir;
  m_head.kind = options.kind;
  m_head.dir = RealPath(subject.dir);
  // Named, never "auto": a reader under another code page splits the names
  // as they were written.
  m_head.encoding = options.encoding == "auto" ? CString(ChosenEncodingName().c_str()) : options.encoding;
  m_head.search = subject.search;
  m_head.replace = subject.replace;
  m_head.mode = subject.replaceAll ? 1 : 0;
  m_head.target = options.target;
}

CHistoryWriter::~CHistoryWriter() {
  // A file error ended the pass at the rename under way: the system
  // refused it, and the entry says that it stopped there. A pass that is
  // simply dropped leaves its last rename's outcome open, as a kill does.
  if (std::uncaught_exceptions() > m_exceptions && m_stop == CHistoryStop::none && m_file.IsOpen()) {
    if (m_pending) {
      m_pending = false;
      ++m_failed;
      WriteLine(FormatRefused());
    }
    Stop(CHistoryStop::fileError);
  }
}

void CHistoryWriter::Stop(CHistoryStop why) {
  if (m_stop != CHistoryStop::none || !m_file.IsOpen()) return;
  m_stop = why;
  const char code = FormatStop(why);
  m_file.WriteAt(kHistoryStopOffset, &code, 1);
  if (why != CHistoryStop::fileError) return;
  // The history itself still takes records: the counts are known.
  WriteLine(FormatEnd(Done(), m_failed, m_unrecorded, m_lost, HighestSequence(m_historyDir)));
  m_file.Finish();
}

bool CHistoryWriter::Open() {
  if (m_opened) return m_file.IsOpen();
  m_opened = true;
  if (m_run->historyDir.IsEmpty() && !QueryHistoryDirectory(m_run->historyDir)) {
    m_why = CHistoryRefusal::noFolder;
    return false;
  }
  m_historyDir = m_run->historyDir;
  CNewEntry entry;
  if (!CreateEntry(m_historyDir, m_run->id, m_file, entry)) {
    m_why = CHistoryRefusal::notCreatable;
    m_where = m_historyDir;
    return false;
  }
  m_run->id = entry.run;
  m_head.sequence = entry.sequence;
  m_head.run = entry.run;
  m_head.time = NowMilliseconds();
  if (m_run->realRoot.IsEmpty()) m_run->realRoot = RealPath(m_run->root);
  m_head.root = m_run->realRoot;
  const std::string head = FormatHead(m_head);
  if (m_file.Append(head.data(), head.size())) return true;
  // No room even for the head: nothing is left behind that every later
  // command would find empty and damaged.
  m_file.Finish();
  CFile::TryRemove(m_historyDir + kPathSeparator + entry.name.c_str());
  m_why = CHistoryRefusal::notWritable;
  m_where = m_historyDir;
  return false;
}

bool CHistoryWriter::WriteLine(const std::string& line) {
  if (!Open()) return false;
  if (m_file.Append(line.data(), line.size())) return true;
  m_why = CHistoryRefusal::notWritable;
  m_where = m_historyDir;
  return false;
}

void CHistoryWriter::Lost(CHistoryRefusal::Why why, const CString& oldPath, const CString& newPath) {
  if (m_options.writeFirst) {
    Stop(CHistoryStop::unrecordable);
    throw CHistoryRefusal(why, m_where, oldPath, newPath);
  }
  m_pendingLost = true;
}

bool CHistoryWriter::NameOf(const CString& path, std::string& name) const {
  const std::string& p = path.str();
  const std::string prefix = m_pathsDir.str() + kPathSeparator;
  if (p.compare(0, prefix.size(), prefix) != 0) return false;
  name = p.substr(prefix.size());
  return IsPlainName(CString(name), ResolvedCharRule());
}

void CHistoryWriter::OnRenaming(const CString& oldPath, const CString& newPath) {
  m_pending = true;
  m_pendingLost = false;
  std::string oldName, newName;
  CFileState state;
  // A new name that no entry can have (empty, the folder itself or its
  // parent) is refused by the rename: nothing to record, nothing to stop.
  const bool named = NameOf(oldPath, oldName);
  if (named && !NameOf(newPath, newName) && (newName.empty() || newName == "." || newName == "..")) {
    m_pendingLost = true;
    return;
  }
  if (!named || !NameOf(newPath, newName)) {
    m_pending = false;
    Lost(CHistoryRefusal::outsideFolder, oldPath, newPath);
    m_pending = true;
    return;
  }
  if (!CFile::GetState(oldPath, state)) {
    m_pending = false;
    Lost(CHistoryRefusal::noIdentity, oldPath, newPath);
    m_pending = true;
    return;
  }
  if (!WriteLine(FormatRename(CString(oldName), CString(newName), state))) {
    m_pending = false;
    Lost(m_why, oldPath, newPath);
    m_pending = true;
  }
}

void CHistoryWriter::OnRenamed(const CString& oldPath, const CString& newPath) {
  m_pending = false;
  if (!m_pendingLost) {
    m_moved.Moved(oldPath.str(), newPath.str());
    return;
  }
  m_pendingLost = false;
  ++m_unrecorded;
  RecordUnrecorded();
}

void CHistoryWriter::RecordUnrecorded() {
  if (!m_file.IsOpen()) return;
  const std::string counter = FormatCounter(m_unrecorded);
  m_file.WriteAt(kHistoryCounterOffset, counter.data(), counter.size());
}

void CHistoryWriter::OnFailed(const CString&, const CString&, ProbeResult) {
  // The rename was tried and not made: its record says so.
  ++m_failed;
  if (!m_pending) return;
  m_pending = false;
  if (m_pendingLost) {
    m_pendingLost = false;
    return;
  }
  WriteLine(FormatRefused());
}

void CHistoryWriter::OnRefused() {
  m_pending = false;
  ++m_failed;
  if (m_pendingLost) return;
  WriteLine(FormatRefused());
}

void CHistoryWriter::OnKept(const CString& fromPath, const CString& toPath, const char* why, bool lost) {
  std::string from, to;
  if (!NameOf(fromPath, from) || !NameOf(toPath, to)) return;
  if (lost) {
    ++m_lost;
  } else if (std::string(why) == "back" || std::string(why) == "forward") {
    ++m_inPlace;
  } else {
    ++m_failed;
  }
  WriteLine(FormatKept(CString(from), CString(to), why));
}

void CHistoryWriter::Finish() {
  // A pass that renamed nothing leaves no entry; an undo or redo always
  // does, so that it is never taken again for one that is still to come.
  if (!m_opened && m_options.kind == CHistoryKind::pass) return;
  if (m_stop != CHistoryStop::none || !Open()) return;
  WriteLine(FormatEnd(Done(), m_failed, m_unrecorded, m_lost, HighestSequence(m_historyDir)));
  if (!m_file.IsOpen()) return;
  if (m_run != &m_ownRun && CRecordFile::kSyncsFileSystem) {
    m_file.CloseUnsynced();
    m_run->unsynced = m_historyDir;
    return;
  }
  m_file.Finish();
  if (m_run == &m_ownRun) PruneHistory();
}

void FinishRun(CHistoryRun& run) {
  if (!run.unsynced.IsEmpty()) CRecordFile::SyncFileSystem(run.unsynced);
  run.unsynced.Empty();
  if (run.id != 0) PruneHistory();
}

