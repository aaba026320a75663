#include "History.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <set>

#include "FileFind.h"
#include "Mbcs.h"
#include "Platform.h"
#include "RenameJob.h"
#include "System.h"

namespace {

const char kMagic[] = "nomvane-history";
const char kVersion[] = "3";
const char kSuffix[] = ".nvh";
// The first line up to the counter of unrecorded renames, which is
// rewritten in place.
const size_t kCounterOffset = sizeof kMagic - 1 + 1 + sizeof kVersion - 1 + 1;
const int kCounterDigits = 10;
// STOP, after the counter, also rewritten in place.
const size_t kStopOffset = kCounterOffset + kCounterDigits + 1;

char StopCode(CHistoryStop stop) {
  switch (stop) {
    case CHistoryStop::fileError:
      return 'F';
    case CHistoryStop::unrecordable:
      return 'H';
    case CHistoryStop::none:
      break;
  }
  return '-';
}
// What --history reads of each file: enough for the two lines of a head
// (the texts of a pass are rarely longer), and the end line.
const size_t kHeadBytes = size_t{64} * 1024;
const size_t kTailBytes = 256;

std::string Escaped(const CString& field) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : field.str()) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == '%' || byte == 0x7F) {
      out += '%';
      out += hex[byte >> 4];
      out += hex[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Unescaped(const std::string& field, CString& out) {
  std::string text;
  text.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '%') {
      text += field[i];
      continue;
    }
    if (i + 2 >= field.size()) return false;
    const int high = HexDigit(field[i + 1]);
    const int low = HexDigit(field[i + 2]);
    if (high < 0 || low < 0) return false;
    text += static_cast<char>(high * 16 + low);
    i += 2;
  }
  out = text;
  return true;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

bool Number(const std::string& field, uint64_t& value) {
  if (field.empty() || field.size() > 20) return false;
  value = 0;
  for (const char c : field) {
    if (c < '0' || c > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  return true;
}

bool Count(const std::string& field, int& value) {
  uint64_t number = 0;
  if (!Number(field, number) || number > 0x7FFFFFFF) return false;
  value = static_cast<int>(number);
  return true;
}

// An absolute path in the one spelling the system gives a real folder: its
// root, then parts that are neither empty, "." nor "..", each behind one
// separator, none at its end but the root's own (Windows: backslashes
// only, as a full path has them). Judged on characters of the names' own
// set, as a second byte can be a backslash's.
bool IsCanonicalAbsolute(const CString& path, CharRule rule) {
  const std::string& p = path.str();
  if (p.find('\0') != std::string::npos) return false;
  const bool windows = kPathSeparator == '\\';
  size_t start = 0;  // where the parts begin
  if (!windows) {
    if (p.empty() || p[0] != '/') return false;
    start = 1;
  } else if (p.size() >= 3 && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) && p[1] == ':' &&
             p[2] == '\\') {
    start = 3;
  } else if (p.size() > 2 && p[0] == '\\' && p[1] == '\\') {
    start = 2;  // \\server\share
  } else {
    return false;
  }
  if (start == p.size()) return true;  // the root itself
  const char* text = p.c_str();
  const int length = static_cast<int>(p.size());
  int part = static_cast<int>(start);
  for (int pos = part;;) {
    const bool end = pos >= length;
    if (!end && windows && (text[pos] == '/' || text[pos] == ':')) return false;
    if (end || text[pos] == kPathSeparator) {
      const std::string name(p, static_cast<size_t>(part), static_cast<size_t>(std::min(pos, length) - part));
      if (name.empty() || name == "." || name == "..") return false;
      if (end) return true;
      part = ++pos;
      continue;
    }
    pos += CharSizeAtBy(rule, text, length, pos);
  }
}

// An entry directly in a folder: no separator, no parent or self, nothing
// that reaches elsewhere. Judged on characters of the names' own set, as a
// Windows name's second byte can be a backslash's.
bool IsPlainName(const CString& name, CharRule rule) {
  const std::string& n = name.str();
  if (n.empty() || n == "." || n == ".." || n.find('\0') != std::string::npos || n.find('/') != std::string::npos) {
    return false;
  }
  const char* text = name.GetString();
  const int length = name.GetLength();
  for (int pos = 0; pos < length; pos += CharSizeAtBy(rule, text, length, pos)) {
    if (text[pos] == kPathSeparator || (kPathSeparator == '\\' && text[pos] == ':')) return false;
  }
  return true;
}

std::string CounterText(int count) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*d", kCounterDigits, count);
  return text;
}

// A line at a time, in one sweep over the text; a last line without its
// line end (cut by a kill, or by a full disk) is not given.
class CLineReader {
 public:
  explicit CLineReader(const std::string& text) : m_text(text) {}
  bool Next(std::string& line) {
    if (m_pos >= m_text.size()) return false;
    const size_t end = m_text.find('\n', m_pos);
    if (end == std::string::npos) {
      m_cut = true;
      return false;
    }
    line.assign(m_text, m_pos, end - m_pos);
    m_pos = end + 1;
    ++m_number;
    return true;
  }
  int Number() const { return m_number; }

 private:
  const std::string& m_text;
  size_t m_pos = 0;
  int m_number = 0;
  bool m_cut = false;
};

bool Damaged(CHistoryPass& pass, int line, const std::string& what) {
  pass.damage = "line " + std::to_string(line) + ": " + what;
  return false;
}

bool ParseFirstLine(const std::string& line, CHistoryPass& pass) {
  const std::vector<std::string> f = Fields(line);
  if (f[0] != kMagic) return Damaged(pass, 1, "not a history file");
  if (f.size() == 2 && f[1] == "1") {
    pass.damage = "a history of the first format";
    return false;
  }
  const bool second = f.size() == 3 && f[1] == "2";
  const bool third = f.size() == 4 && f[1] == kVersion && f[3].size() == 1;
  if ((!second && !third) || f[2].size() != kCounterDigits || !Count(f[2], pass.unrecorded)) {
    return Damaged(pass, 1, "a history of an unknown version");
  }
  pass.version = second ? 2 : 3;
  if (third) {
    const char code = f[3][0];
    if (code != '-' && code != 'F' && code != 'H') return Damaged(pass, 1, "an unknown reason to stop");
    pass.stop = code == 'F' ? CHistoryStop::fileError : code == 'H' ? CHistoryStop::unrecordable : CHistoryStop::none;
  }
  return true;
}

bool ParsePassLine(const std::string& line, CHistoryPass& pass) {
  const std::vector<std::string> f = Fields(line);
  uint64_t time = 0, mode = 0;
  if (f.size() != 12 || f[0] != "pass" || !Number(f[1], pass.sequence) || !Unescaped(f[2], pass.kind) ||
      !Number(f[3], time) || !Unescaped(f[4], pass.dir) || !Unescaped(f[5], pass.encoding) ||
      !Unescaped(f[6], pass.search) || !Unescaped(f[7], pass.replace) || !Number(f[8], mode) ||
      !Number(f[9], pass.target) || !Number(f[10], pass.run) || !Unescaped(f[11], pass.root)) {
    return Damaged(pass, 2, "the head of the entry is unreadable");
  }
  pass.time = static_cast<int64_t>(time);
  pass.mode = mode ? 1 : 0;
  if (pass.kind != "pass" && pass.kind != "undo" && pass.kind != "redo") return Damaged(pass, 2, "an unknown kind");
  // Its folders as the system spells them: "F/../G" or "F/." is no
  // folder a pass records.
  const CharRule rule = CharRuleOfEncodingName(pass.encoding.str());
  if (!IsCanonicalAbsolute(pass.dir, rule) || !IsCanonicalAbsolute(pass.root, rule)) {
    return Damaged(pass, 2, "the folder is no absolute path as the system spells it");
  }
  if (pass.sequence == 0 || pass.run == 0 || pass.run > pass.sequence) {
    return Damaged(pass, 2, "its run comes after it");
  }
  // An undo names an earlier pass: never itself nor a later entry, so that
  // no chain of entries can lead back to where it began.
  if (pass.kind == "pass" ? pass.target != 0 : pass.target == 0 || pass.target >= pass.sequence) {
    return Damaged(pass, 2, "it names itself or a later entry as the pass it takes back");
  }
  return true;
}

bool ParseEndLine(const std::string& line, CHistoryPass& pass) {
  const std::vector<std::string> f = Fields(line);
  int unrecorded = 0;
  if (f.size() != (pass.version == 2 ? 5u : 6u) || f[0] != "end" || !Count(f[1], pass.done) ||
      !Count(f[2], pass.failed) || !Count(f[3], unrecorded) || !Count(f[4], pass.lost)) {
    return false;
  }
  pass.endedAt = pass.sequence;
  // An entry ends after it began; an ENDED before that is damage.
  if (pass.version != 2 && (!Number(f[5], pass.endedAt) || pass.endedAt < pass.sequence)) return false;
  // The head's counter may have been rewritten where the end line could
  // not be written, and the other way round: the higher one holds.
  pass.unrecorded = std::max(pass.unrecorded, unrecorded);
  pass.ended = true;
  return true;
}

bool ParseRecords(CLineReader& lines, CHistoryPass& pass) {
  // The names as the pass wrote them, under whatever code page reads them.
  const CharRule rule = CharRuleOfEncodingName(pass.encoding.str());
  std::string line;
  while (lines.Next(line)) {
    const int number = lines.Number();
    if (pass.ended) return Damaged(pass, number, "a record after the end line");
    if (line.find('\0') != std::string::npos) return Damaged(pass, number, "a zero byte");
    const std::vector<std::string> f = Fields(line);
    // Format 2 knew no birth time, nor did format 3 at first: such a
    // record is compared by size and last write (IsSameFileSince).
    const size_t renameFields = f.size() == 8 && pass.version != 2 ? 8 : 7;
    if (f[0] == "rename" && f.size() == renameFields) {
      CHistoryRename rename;
      if (!Unescaped(f[1], rename.oldName) || !Unescaped(f[2], rename.newName) ||
          !Number(f[3], rename.state.volume) || !Number(f[4], rename.state.index) ||
          !Number(f[5], rename.state.size) || !Number(f[6], rename.state.modified) ||
          (renameFields == 8 && !Number(f[7], rename.state.born))) {
        return Damaged(pass, number, "an unreadable rename");
      }
      if (!IsPlainName(rename.oldName, rule) || !IsPlainName(rename.newName, rule)) {
        return Damaged(pass, number, "a rename of something that is not directly in the folder");
      }
      pass.renames.push_back(rename);
    } else if (f[0] == "refused" && f.size() == 1) {
      if (pass.renames.empty() || pass.renames.back().outcome != CHistoryRename::done) {
        return Damaged(pass, number, "a refusal without its rename");
      }
      pass.renames.back().outcome = CHistoryRename::refused;
    } else if (f[0] == "kept" && f.size() == 4 && pass.kind != "pass") {
      ++pass.kept;
    } else if (f[0] == "end") {
      if (!ParseEndLine(line, pass)) return Damaged(pass, number, "an unreadable end line");
    } else {
      return Damaged(pass, number, "an unknown record");
    }
  }
  return true;
}

// The sequence and run numbers of a history file's name.
bool NameNumbers(const std::string& name, uint64_t& sequence, uint64_t& run) {
  if (name.size() != 21 + sizeof kSuffix - 1 || name[10] != '-' || name.compare(21, std::string::npos, kSuffix) != 0) {
    return false;
  }
  return Number(name.substr(0, 10), sequence) && Number(name.substr(11, 10), run);
}

std::string FileNameOf(uint64_t sequence, uint64_t run) {
  char name[64];
  std::snprintf(name, sizeof name, "%010" PRIu64 "-%010" PRIu64 "%s", sequence, run, kSuffix);
  return name;
}

bool EndsWith(const std::string& text, const char* suffix) {
  const std::string tail = suffix;
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The history files' names.
std::vector<std::string> HistoryFiles(const CString& dir) {
  std::vector<std::string> names;
  CFileFind find;
  if (!find.FindFile(dir + kPathSeparator + "*")) return names;
  bool more = true;
  while (more) {
    more = find.FindNext();
    const std::string name = find.GetFileName().str();
    if (!find.IsDirectory() && EndsWith(name, kSuffix)) names.push_back(name);
  }
  return names;
}

uint64_t HighestSequence(const CString& dir) {
  uint64_t highest = 0;
  for (const std::string& name : HistoryFiles(dir)) {
    uint64_t sequence = 0, run = 0;
    if (NameNumbers(name, sequence, run)) highest = std::max(highest, sequence);
  }
  return highest;
}

CString RealPath(const CString& dir) {
  CString real;
  return RealDirectoryPath(dir, real) ? real : dir;
}

}  // namespace

CHistoryWriter::CHistoryWriter(const CRenameJob& job, const CHistoryOptions& options)
    : m_options(options), m_run(options.run ? options.run : &m_ownRun), m_jobDir(job.m_strDir),
      m_exceptions(std::uncaught_exceptions()) {
  if (!options.run) m_ownRun.root = job.m_strDir;
  m_dir = RealPath(job.m_strDir);
  // Named, never "auto": a reader under another code page splits the names
  // as they were written.
  if (m_options.encoding == "auto") m_options.encoding = ChosenEncodingName().c_str();
  m_texts = Escaped(job.m_strSearch) + "\t" + Escaped(job.m_strReplace) + "\t" + (job.m_bReplaceAll ? "1" : "0");
}

CHistoryWriter::~CHistoryWriter() {
  // A file error ended the pass at the rename under way: the system
  // refused it, and the entry says that it stopped there. A pass that is
  // simply dropped leaves its last rename's outcome open, as a kill does.
  if (std::uncaught_exceptions() > m_exceptions && m_stop == CHistoryStop::none && m_file.IsOpen()) {
    if (m_pending) {
      m_pending = false;
      ++m_failed;
      WriteLine("refused\n");
    }
    Stop(CHistoryStop::fileError);
  }
}

void CHistoryWriter::Stop(CHistoryStop why) {
  if (m_stop != CHistoryStop::none || !m_file.IsOpen()) return;
  m_stop = why;
  const char code = StopCode(why);
  m_file.WriteAt(kStopOffset, &code, 1);
  if (why != CHistoryStop::fileError) return;
  // The history itself still takes records: the counts are known.
  char line[128];
  std::snprintf(line, sizeof line, "end\t%d\t%d\t%d\t%d\t%" PRIu64 "\n", m_done, m_failed, m_unrecorded, m_lost,
                HighestSequence(m_directory));
  WriteLine(line);
  m_file.Finish();
}

bool CHistoryWriter::Open() {
  if (m_opened) return m_file.IsOpen();
  m_opened = true;
  if (!QueryHistoryDirectory(m_directory)) {
    m_why = CHistoryRefusal::noFolder;
    return false;
  }
  const uint64_t highest = HighestSequence(m_directory);
  // Another process may take a number first: the next one then.
  for (uint64_t sequence = highest + 1; sequence <= highest + 1000; ++sequence) {
    const uint64_t run = m_run->id ? m_run->id : sequence;
    const std::string name = FileNameOf(sequence, run);
    const CString path = m_directory + kPathSeparator + name.c_str();
    if (!m_file.Create(path)) {
      if (CFile::GetStatus(path)) continue;
      break;
    }
    m_fileName = name.c_str();
    m_sequence = sequence;
    m_run->id = run;
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "\t%" PRIu64 "\t%s\t%" PRId64, sequence, m_options.kind,
                  NowMilliseconds());
    char tail[64];
    std::snprintf(tail, sizeof tail, "\t%" PRIu64 "\t%" PRIu64 "\t", m_options.target, run);
    const std::string head = std::string(kMagic) + "\t" + kVersion + "\t" + CounterText(0) + "\t-\npass" + numbers +
                             "\t" + Escaped(m_dir) + "\t" + Escaped(m_options.encoding) + "\t" + m_texts + tail +
                             Escaped(RealPath(m_run->root)) + "\n";
    if (m_file.Append(head.data(), head.size())) return true;
    // No room even for the head: nothing is left behind that every later
    // command would find empty and damaged.
    m_file.Finish();
    CFile::TryRemove(path);
    m_fileName = CString();
    m_sequence = 0;
    m_why = CHistoryRefusal::notWritable;
    m_where = m_directory;
    return false;
  }
  m_why = CHistoryRefusal::notCreatable;
  m_where = m_directory;
  return false;
}

bool CHistoryWriter::WriteLine(const std::string& line) {
  if (!Open()) return false;
  if (m_file.Append(line.data(), line.size())) return true;
  m_why = CHistoryRefusal::notWritable;
  m_where = m_directory;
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
  const std::string prefix = m_jobDir.str() + kPathSeparator;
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
  char numbers[128];
  std::snprintf(numbers, sizeof numbers, "\t%" PRIu64 "\t%" PRIu64 "\t%" PRIu64 "\t%" PRIu64 "\t%" PRIu64 "\n",
                state.volume, state.index, state.size, state.modified, state.born);
  if (!WriteLine("rename\t" + Escaped(CString(oldName)) + "\t" + Escaped(CString(newName)) + numbers)) {
    m_pending = false;
    Lost(m_why, oldPath, newPath);
    m_pending = true;
  }
}

void CHistoryWriter::OnRenamed(const CString&, const CString&) {
  m_pending = false;
  if (!m_pendingLost) {
    ++m_done;
    return;
  }
  m_pendingLost = false;
  ++m_unrecorded;
  RecordUnrecorded();
}

void CHistoryWriter::RecordUnrecorded() {
  if (!m_file.IsOpen()) return;
  const std::string counter = CounterText(m_unrecorded);
  m_file.WriteAt(kCounterOffset, counter.data(), counter.size());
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
  WriteLine("refused\n");
}

void CHistoryWriter::OnRefused() {
  m_pending = false;
  ++m_failed;
  if (m_pendingLost) return;
  WriteLine("refused\n");
}

void CHistoryWriter::OnKept(const CString& fromPath, const CString& toPath, const char* why, bool lost) {
  std::string from, to;
  if (!NameOf(fromPath, from) || !NameOf(toPath, to)) return;
  if (lost) {
    ++m_lost;
  } else if (std::string(why) == "back" || std::string(why) == "forward") {
    ++m_done;
  } else {
    ++m_failed;
  }
  WriteLine("kept\t" + Escaped(CString(from)) + "\t" + Escaped(CString(to)) + "\t" + why + "\n");
}

void CHistoryWriter::Finish() {
  // A pass that renamed nothing leaves no entry; an undo or redo always
  // does, so that it is never taken again for one that is still to come.
  if (!m_opened && std::string(m_options.kind) == "pass") return;
  if (m_stop != CHistoryStop::none || !Open()) return;
  char line[128];
  std::snprintf(line, sizeof line, "end\t%d\t%d\t%d\t%d\t%" PRIu64 "\n", m_done, m_failed, m_unrecorded, m_lost,
                HighestSequence(m_directory));
  WriteLine(line);
  if (!m_file.IsOpen()) return;
  m_file.Finish();
  if (m_run == &m_ownRun) PruneHistory();
}

bool ParseHistory(const std::string& text, CHistoryPass& pass) {
  CLineReader lines(text);
  std::string line;
  if (!lines.Next(line)) return Damaged(pass, 1, "empty or cut");
  if (!ParseFirstLine(line, pass)) return false;
  if (!lines.Next(line)) return Damaged(pass, 2, "cut in its head");
  if (!ParsePassLine(line, pass)) return false;
  pass.recordsRead = true;
  ParseRecords(lines, pass);
  // The last rename of an entry that did not end may or may not have been
  // made.
  if (!pass.ended && !pass.renames.empty() && pass.renames.back().outcome == CHistoryRename::done) {
    pass.renames.back().outcome = CHistoryRename::unknown;
  }
  return true;
}

bool ParseHistoryHead(const std::string& head, const std::string& tail, CHistoryPass& pass) {
  CLineReader lines(head);
  std::string line;
  if (!lines.Next(line)) return Damaged(pass, 1, "empty or cut");
  if (!ParseFirstLine(line, pass)) return false;
  if (!lines.Next(line)) return Damaged(pass, 2, "cut in its head");
  if (!ParsePassLine(line, pass)) return false;
  // The end line is the last one of the file, when it is there.
  const std::string& text = tail.empty() ? head : tail;
  if (text.size() < 2 || text.back() != '\n') return true;
  const size_t start = text.rfind('\n', text.size() - 2);
  if (start == std::string::npos) return true;
  const std::string last = text.substr(start + 1, text.size() - start - 2);
  if (last.compare(0, 4, "end\t") == 0) ParseEndLine(last, pass);
  return true;
}

bool ReadHistory(CHistory& history) {
  history = CHistory();
  if (!QueryHistoryDirectory(history.directory)) return false;
  std::set<uint64_t> numbers;
  for (const std::string& name : HistoryFiles(history.directory)) {
    uint64_t sequence = 0, run = 0;
    CHistory::File file;
    file.name = name;
    if (!NameNumbers(name, sequence, run)) {
      ++history.oldFormat;
      std::string head, tail;
      ReadOwnFileEnds(history.directory + kPathSeparator + name.c_str(), 0, 0, head, tail, &file.bytes);
      history.files.push_back(file);
      continue;
    }
    file.sequence = sequence;
    file.run = run;
    numbers.insert(sequence);
    std::string head, tail;
    CHistoryPass pass;
    pass.file = name;
    const bool read = ReadOwnFileEnds(history.directory + kPathSeparator + name.c_str(), kHeadBytes, kTailBytes,
                                      head, tail, &file.bytes);
    history.files.push_back(file);
    pass.bytes = file.bytes;
    if (!read) {
      history.problems.push_back(name + ": cannot be read (not a file of your own)");
      continue;
    }
    // A head longer than what was read: the whole file.
    if (head.size() == kHeadBytes && head.find('\n', head.find('\n') + 1) == std::string::npos &&
        !ReadOwnFile(history.directory + kPathSeparator + name.c_str(), head)) {
      history.problems.push_back(name + ": cannot be read");
      continue;
    }
    if (!ParseHistoryHead(head, tail, pass)) {
      history.problems.push_back(name + ": " + pass.damage);
      continue;
    }
    if (pass.sequence != sequence || pass.run != run) {
      history.problems.push_back(name + ": its name and its head disagree");
      continue;
    }
    history.passes.push_back(pass);
  }
  std::sort(history.passes.begin(), history.passes.end(),
            [](const CHistoryPass& a, const CHistoryPass& b) { return a.sequence < b.sequence; });
  if (!numbers.empty()) history.dropped = *numbers.rbegin() - numbers.size();
  return true;
}

bool ReadRecords(CHistory& history, CHistoryPass& pass) {
  if (pass.recordsRead) return pass.damage.empty();
  std::string text;
  CHistoryPass whole;
  if (!ReadOwnFile(history.directory + kPathSeparator + pass.file, text)) {
    whole.damage = "cannot be read";
  } else {
    ParseHistory(text, whole);
  }
  pass.recordsRead = true;
  pass.renames = std::move(whole.renames);
  pass.kept = whole.kept;
  pass.damage = whole.damage;
  if (!whole.ended && pass.ended) {
    // Read anew, the file lost its end line: it is read as it stands now.
    pass.ended = false;
  }
  if (!pass.damage.empty()) history.problems.push_back(pass.file.str() + ": " + pass.damage);
  return pass.damage.empty();
}

void PruneHistory(const CHistoryBounds& bounds) {
  CHistory history;
  if (!ReadHistory(history)) return;
  // A run's files go together, or a file of the first format alone.
  struct Unit {
    std::vector<std::string> files;
    uint64_t bytes = 0;
    uint64_t endedAt = 0;  // when its last member ended: the order of dropping
    uint64_t first = 0;    // the run's ID (0: the first format)
    bool kept = false;     // the newest entry over a folder is a member
    bool dropped = false;
    std::set<uint64_t> targets;  // the runs its undos and redos take back or forward
  };
  std::vector<Unit> units;
  std::map<uint64_t, size_t> byRun;
  for (const CHistory::File& file : history.files) {
    size_t index = units.size();
    if (file.sequence != 0) {
      const auto found = byRun.find(file.run);
      if (found != byRun.end()) {
        index = found->second;
      } else {
        byRun[file.run] = index;
      }
    }
    if (index == units.size()) {
      units.emplace_back();
      units.back().first = file.sequence == 0 ? 0 : file.run;
    }
    Unit& unit = units[index];
    unit.files.push_back(file.name);
    unit.bytes += file.bytes;
    // A file that cannot be read ended, as far as anyone can tell, when it
    // began.
    unit.endedAt = std::max(unit.endedAt, file.sequence);
  }

  std::map<std::string, std::vector<const CHistoryPass*>> overFolder;  // in sequence order
  std::map<uint64_t, uint64_t> runOf;
  for (const CHistoryPass& pass : history.passes) {
    overFolder[DirectoryKey(pass.dir).str()].push_back(&pass);
    runOf[pass.sequence] = pass.run;
  }
  for (const auto& folder : overFolder) {
    const std::vector<const CHistoryPass*>& passes = folder.second;
    units[byRun[passes.back()->run]].kept = true;
    for (size_t i = 0; i + 1 < passes.size(); ++i) {
      // An entry that did not end was over once the next entry over its
      // folder took the folder's lock.
      const CHistoryPass& pass = *passes[i];
      Unit& unit = units[byRun[pass.run]];
      unit.endedAt = std::max(unit.endedAt, pass.ended ? pass.endedAt : passes[i + 1]->sequence);
    }
  }
  for (const CHistoryPass& pass : history.passes) {
    if (pass.kind == "pass") continue;
    const auto target = runOf.find(pass.target);
    if (target != runOf.end()) units[byRun[pass.run]].targets.insert(target->second);
  }

  std::vector<size_t> order(units.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&units](size_t a, size_t b) {
    return units[a].endedAt != units[b].endedAt ? units[a].endedAt < units[b].endedAt : units[a].first < units[b].first;
  });
  size_t runs = units.size();
  uint64_t bytes = 0;
  for (const Unit& unit : units) bytes += unit.bytes;
  auto takenBack = [&](size_t index) {
    for (const Unit& other : units) {
      if (!other.dropped && &other != &units[index] && other.targets.count(units[index].first)) return true;
    }
    return false;
  };
  while (runs > bounds.runs || bytes > bounds.bytes) {
    size_t drop = units.size();
    for (const size_t index : order) {
      if (!units[index].kept && !units[index].dropped && !takenBack(index)) {
        drop = index;
        break;
      }
    }
    if (drop == units.size()) break;
    Unit& unit = units[drop];
    for (const std::string& name : unit.files) CFile::TryRemove(history.directory + kPathSeparator + name.c_str());
    unit.dropped = true;
    --runs;
    bytes -= unit.bytes;
  }
}
