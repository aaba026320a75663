#include "history/Format.h"

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>

#include "Mbcs.h"
#include "Platform.h"

namespace {

const char kMagic[] = "nomvane-history";
const char kVersion[] = "4";
const char kSuffix[] = ".nvh";
// The first line up to the counter of unrecorded renames, which is
// rewritten in place.
const size_t kCounterOffset = sizeof kMagic - 1 + 1 + sizeof kVersion - 1 + 1;
const int kCounterDigits = 10;
// STOP, after the counter, also rewritten in place.
const size_t kStopOffset = kCounterOffset + kCounterDigits + 1;

}  // namespace

const size_t kHistoryCounterOffset = kCounterOffset;
const size_t kHistoryStopOffset = kStopOffset;

char FormatStop(CHistoryStop stop) {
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

namespace {

bool KindOf(const CString& name, CHistoryKind& kind) {
  for (const CHistoryKind each : {CHistoryKind::pass, CHistoryKind::undo, CHistoryKind::redo}) {
    if (name == KindName(each)) {
      kind = each;
      return true;
    }
  }
  return false;
}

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

}  // namespace

std::string FormatCounter(int unrecorded) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*d", kCounterDigits, unrecorded);
  return text;
}

namespace {

// A line at a time, in one sweep over the text; a last line without its
// line end (cut by a kill, or by a full disk) is not given.
class CLineReader {
 public:
  explicit CLineReader(const std::string& text) : m_text(text) {}
  bool Next(std::string& line) {
    if (m_pos >= m_text.size()) return false;
    const size_t end = m_text.find('\n', m_pos);
    if (end == std::string::npos) return false;
    line.assign(m_text, m_pos, end - m_pos);
    m_pos = end + 1;
    ++m_number;
    return true;
  }
  int Number() const { return m_number; }
  // Whether every byte was given in a line.
  bool AtEnd() const { return m_pos >= m_text.size(); }

 private:
  const std::string& m_text;
  size_t m_pos = 0;
  int m_number = 0;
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
  // The third format and this one share every line but the folder's
  // rename, which only this one writes.
  const bool third = f.size() == 4 && (f[1] == "3" || f[1] == kVersion) && f[3].size() == 1;
  if ((!second && !third) || f[2].size() != kCounterDigits || !Count(f[2], pass.unrecorded)) {
    return Damaged(pass, 1, "a history of an unknown version");
  }
  pass.version = second ? 2 : f[1] == "3" ? 3 : 4;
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
  CString kind;
  if (f.size() != 12 || f[0] != "pass" || !Number(f[1], pass.sequence) || !Unescaped(f[2], kind) ||
      !Number(f[3], time) || !Unescaped(f[4], pass.dir) || !Unescaped(f[5], pass.encoding) ||
      !Unescaped(f[6], pass.search) || !Unescaped(f[7], pass.replace) || !Number(f[8], mode) ||
      !Number(f[9], pass.target) || !Number(f[10], pass.run) || !Unescaped(f[11], pass.root)) {
    return Damaged(pass, 2, "the head of the entry is unreadable");
  }
  if (time > static_cast<uint64_t>(INT64_MAX)) return Damaged(pass, 2, "a time beyond any clock's");
  pass.time = static_cast<int64_t>(time);
  pass.mode = mode ? 1 : 0;
  if (!KindOf(kind, pass.kind)) return Damaged(pass, 2, "an unknown kind");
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
  if (pass.kind == CHistoryKind::pass ? pass.target != 0 : pass.target == 0 || pass.target >= pass.sequence) {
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
    const bool folder = f[0] == "rename-folder" && pass.version >= 4;
    if ((f[0] == "rename" || folder) && f.size() == renameFields) {
      CHistoryRename rename;
      rename.state.directory = folder;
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
    } else if (f[0] == "kept" && f.size() == 4 && pass.kind != CHistoryKind::pass) {
      ++pass.kept;
    } else if (f[0] == "end") {
      if (!ParseEndLine(line, pass)) return Damaged(pass, number, "an unreadable end line");
    } else {
      return Damaged(pass, number, "an unknown record");
    }
  }
  // A line cut short is a kill's or a full disk's, but never after the end.
  if (pass.ended && !lines.AtEnd()) return Damaged(pass, lines.Number() + 1, "a record after the end line");
  return true;
}

}  // namespace

bool ParseEntryFileName(const std::string& name, uint64_t& sequence, uint64_t& run) {
  if (name.size() != 21 + sizeof kSuffix - 1 || name[10] != '-' || name.compare(21, std::string::npos, kSuffix) != 0) {
    return false;
  }
  return Number(name.substr(0, 10), sequence) && Number(name.substr(11, 10), run);
}

std::string EntryFileName(uint64_t sequence, uint64_t run) {
  char name[64];
  std::snprintf(name, sizeof name, "%010" PRIu64 "-%010" PRIu64 "%s", sequence, run, kSuffix);
  return name;
}

bool HasEntrySuffix(const std::string& name) {
  const std::string tail = kSuffix;
  return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}

// The history files' names.

const char* KindName(CHistoryKind kind) {
  switch (kind) {
    case CHistoryKind::undo:
      return "undo";
    case CHistoryKind::redo:
      return "redo";
    case CHistoryKind::pass:
      break;
  }
  return "pass";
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

std::string FormatHead(const CHistoryPass& head) {
  char numbers[96];
  std::snprintf(numbers, sizeof numbers, "\t%" PRIu64 "\t%s\t%" PRId64, head.sequence, KindName(head.kind), head.time);
  char tail[64];
  std::snprintf(tail, sizeof tail, "\t%d\t%" PRIu64 "\t%" PRIu64 "\t", head.mode ? 1 : 0, head.target, head.run);
  return std::string(kMagic) + "\t" + kVersion + "\t" + FormatCounter(0) + "\t" + FormatStop(CHistoryStop::none) +
         "\npass" + numbers + "\t" + Escaped(head.dir) + "\t" + Escaped(head.encoding) + "\t" + Escaped(head.search) +
         "\t" + Escaped(head.replace) + tail + Escaped(head.root) + "\n";
}

std::string FormatRename(const CString& oldName, const CString& newName, const CFileState& state) {
  char numbers[128];
  std::snprintf(numbers, sizeof numbers, "\t%" PRIu64 "\t%" PRIu64 "\t%" PRIu64 "\t%" PRIu64 "\t%" PRIu64 "\n",
                state.volume, state.index, state.size, state.modified, state.born);
  return (state.directory ? "rename-folder\t" : "rename\t") + Escaped(oldName) + "\t" + Escaped(newName) + numbers;
}

std::string FormatRefused() { return "refused\n"; }

std::string FormatKept(const CString& from, const CString& to, const char* why) {
  return "kept\t" + Escaped(from) + "\t" + Escaped(to) + "\t" + why + "\n";
}

std::string FormatEnd(int done, int failed, int unrecorded, int lost, uint64_t endedAt) {
  char line[128];
  std::snprintf(line, sizeof line, "end\t%d\t%d\t%d\t%d\t%" PRIu64 "\n", done, failed, unrecorded, lost, endedAt);
  return line;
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

