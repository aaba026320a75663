#include "History.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "FileFind.h"
#include "Platform.h"
#include "RenameJob.h"
#include "System.h"

namespace {

const char kMagic[] = "nomvane-history\t1";
const char kSuffix[] = ".nvh";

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

bool Number(const std::string& field, int64_t& value) {
  if (field.empty()) return false;
  char* end = nullptr;
  value = std::strtoll(field.c_str(), &end, 10);
  return *end == '\0';
}

bool Number(const std::string& field, uint64_t& value) {
  if (field.empty() || field[0] == '-') return false;
  char* end = nullptr;
  value = std::strtoull(field.c_str(), &end, 10);
  return *end == '\0';
}

bool EndsWith(const std::string& text, const char* suffix) {
  const std::string tail = suffix;
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The history files' names, oldest first.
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
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

CHistoryWriter::CHistoryWriter(const CString& kind, const CRenameJob& job, const CString& undoes) {
  char time[32];
  std::snprintf(time, sizeof time, "%" PRId64, NowMilliseconds());
  m_header = std::string(kMagic) + "\npass\t" + Escaped(kind) + "\t" + time + "\t" + Escaped(job.m_strDir) + "\t" +
             Escaped(job.m_strSearch) + "\t" + Escaped(job.m_strReplace) + "\t" + (job.m_bReplaceAll ? "1" : "0") +
             "\t" + Escaped(undoes) + "\n";
}

CHistoryWriter::~CHistoryWriter() = default;

bool CHistoryWriter::Open() {
  if (m_opened) return m_file.IsOpen();
  m_opened = true;
  if (!QueryHistoryDirectory(m_directory)) return false;
  const int64_t now = NowMilliseconds();
  const std::tm utc = UtcTime(now);
  // Two passes of one process within one millisecond: the number at the
  // end keeps them apart, in their order.
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[80];
    std::snprintf(name, sizeof name, "%04d%02d%02d-%02d%02d%02d-%03d-%lu-%02d%s", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(now % 1000), CurrentProcessId(),
                  attempt, kSuffix);
    if (m_file.Create(m_directory + kPathSeparator + name)) {
      m_fileName = name;
      if (!m_file.Append(m_header.data(), m_header.size())) m_incomplete = true;
      return true;
    }
  }
  return false;
}

void CHistoryWriter::WriteLine(const std::string& line) {
  if (!Open() || !m_file.Append(line.data(), line.size())) m_incomplete = true;
}

void CHistoryWriter::OnRenaming(const CString& oldPath, const CString& newPath) {
  CFileState state;
  if (!CFile::GetState(oldPath, state)) m_incomplete = true;
  char numbers[96];
  std::snprintf(numbers, sizeof numbers, "\t%" PRIu64 "\t%" PRIu64 "\t%" PRIu64 "\t%" PRIu64 "\n", state.volume,
                state.index, state.size, state.modified);
  WriteLine("rename\t" + Escaped(oldPath) + "\t" + Escaped(newPath) + numbers);
}

void CHistoryWriter::Finish() {
  if (!m_opened) return;  // nothing was renamed, nothing is recorded
  char line[64];
  std::snprintf(line, sizeof line, "end\t%d\t%d\t%s\n", m_renamed, m_failed, m_incomplete ? "incomplete" : "complete");
  WriteLine(line);
  if (!m_file.IsOpen()) return;
  m_file.Finish();
  const std::vector<std::string> names = HistoryFiles(m_directory);
  for (size_t i = 0; i + kHistoryPassesKept < names.size(); ++i) {
    CFile::TryRemove(m_directory + kPathSeparator + names[i].c_str());
  }
}

bool ParseHistory(const std::string& text, CHistoryPass& pass) {
  size_t start = 0;
  int lineNumber = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    // A last line without its line end was cut by a kill: not read. Nor is
    // what follows a zero byte, which no record holds.
    if (end == std::string::npos || text.find('\0', start) < end) break;
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    const std::vector<std::string> f = Fields(line);
    if (lineNumber++ == 0) {
      if (line != kMagic) return false;
      continue;
    }
    if (f[0] == "pass" && f.size() == 8) {
      int64_t number = 0;
      if (!Unescaped(f[1], pass.kind) || !Number(f[2], pass.time) || !Unescaped(f[3], pass.dir) ||
          !Unescaped(f[4], pass.search) || !Unescaped(f[5], pass.replace) || !Number(f[6], number) ||
          !Unescaped(f[7], pass.undoes)) {
        return false;
      }
      pass.mode = static_cast<int>(number);
    } else if (f[0] == "rename" && f.size() == 7) {
      CHistoryRename rename;
      if (!Unescaped(f[1], rename.oldPath) || !Unescaped(f[2], rename.newPath) ||
          !Number(f[3], rename.state.volume) || !Number(f[4], rename.state.index) ||
          !Number(f[5], rename.state.size) || !Number(f[6], rename.state.modified)) {
        return false;
      }
      pass.renames.push_back(rename);
    } else if (f[0] == "end" && f.size() == 4) {
      int64_t renamed = 0, failed = 0;
      if (!Number(f[1], renamed) || !Number(f[2], failed)) return false;
      pass.ended = true;
      pass.renamed = static_cast<int>(renamed);
      pass.failed = static_cast<int>(failed);
      pass.complete = f[3] == "complete";
    } else {
      return false;
    }
  }
  return lineNumber >= 2 && !pass.kind.IsEmpty();
}

std::vector<CHistoryPass> ReadHistory() {
  std::vector<CHistoryPass> passes;
  CString dir;
  if (!QueryHistoryDirectory(dir)) return passes;
  for (const std::string& name : HistoryFiles(dir)) {
    std::string text;
    CHistoryPass pass;
    if (!ReadOwnFile(dir + kPathSeparator + name.c_str(), text) || !ParseHistory(text, pass)) continue;
    pass.file = name;
    passes.push_back(pass);
  }
  return passes;
}
