// libFuzzer target: the journal reader. The input is a journal file's whole
// content, written to a real file; CTextFile::ReadLine must give the lines
// of the POSIX contract, and JournalContains must find exactly those lines.
//
// The POSIX contract: a line ends at LF alone (a CR before it stays in the
// line); a last line without LF is still a line; nothing follows a final
// LF. Every other byte, a zero byte included, is part of its line.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Journal.h"
#include "LiteralJournal.h"
#include "TextFile.h"

namespace {

// Long enough for lines that cross the reader's chunks several times.
constexpr size_t kMaxInput = 4096;

std::string g_dir;
std::string g_journal;

void RemoveJournalDir() {
  unlink(g_journal.c_str());
  rmdir(g_dir.c_str());
}

// One directory per process, made at the first input; the journal in it is
// written anew for every input.
const std::string& JournalFile() {
  if (g_journal.empty()) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/nomvane-fuzz-XXXXXX";
    if (!mkdtemp(&pattern[0])) {
      std::perror("mkdtemp");
      std::abort();
    }
    g_dir = pattern;
    g_journal = g_dir + "/" + kJournalName;
    std::atexit(RemoveJournalDir);
  }
  return g_journal;
}

std::vector<std::string> ModelLines(const std::string& content) {
  std::vector<std::string> lines;
  size_t begin = 0;
  while (begin < content.size()) {
    const size_t end = content.find('\n', begin);
    if (end == std::string::npos) {
      lines.push_back(content.substr(begin));
      break;
    }
    lines.push_back(content.substr(begin, end - begin));
    begin = end + 1;
  }
  return lines;
}

std::string Escaped(const std::string& s) {
  std::string out;
  char hex[8];
  for (unsigned char c : s.substr(0, 200)) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  if (s.size() > 200) out += "... (" + std::to_string(s.size()) + " bytes)";
  return out;
}

[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "journal: %s\n  %s\n", what, detail.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return -1;
  const std::string content(reinterpret_cast<const char*>(data), size);
  const std::string& journal = JournalFile();
  std::FILE* out = std::fopen(journal.c_str(), "wb");
  if (!out || std::fwrite(content.data(), 1, content.size(), out) != content.size() || std::fclose(out) != 0) {
    std::perror("writing the journal");
    std::abort();
  }

  const std::vector<std::string> want = ModelLines(content);
  std::vector<std::string> got;
  {
    CTextFile file;
    if (!file.OpenForReading(journal.c_str())) Fail("the journal did not open", journal);
    CString line;
    while (file.ReadLine(line)) {
      got.push_back(line.str());
      if (got.size() > size + 1) Fail("more lines than the file has bytes", std::to_string(got.size()));
    }
    if (file.ReadLine(line)) Fail("a read after the end succeeded", Escaped(line.str()));
  }
  for (size_t i = 0; i < want.size() || i < got.size(); ++i) {
    const std::string* g = i < got.size() ? &got[i] : nullptr;
    const std::string* w = i < want.size() ? &want[i] : nullptr;
    if (!g || !w || *g != *w) {
      Fail("a line differs from the model",
           "line " + std::to_string(i) + ": got " + (g ? "\"" + Escaped(*g) + "\"" : "none") + ", model " +
               (w ? "\"" + Escaped(*w) + "\"" : "none") + "; content \"" + Escaped(content) + "\"");
    }
  }

  // Lookups: some lines as they are, and near misses of them.
  std::vector<std::string> candidates = {"", content};
  const size_t picks[] = {0, want.size() / 2, want.size() ? want.size() - 1 : 0};
  for (size_t pick : picks) {
    if (pick >= want.size()) continue;
    const std::string& line = want[pick];
    candidates.push_back(line);
    candidates.push_back(line + "\r");
    if (!line.empty()) candidates.push_back(line.substr(0, line.size() - 1));
  }
  for (const std::string& candidate : candidates) {
    bool listed = false;
    for (const std::string& line : want) listed = listed || line == candidate;
    if (JournalContains(journal.c_str(), CString(candidate)) != listed) {
      Fail(listed ? "a listed path was not found" : "a path not listed was found",
           "\"" + Escaped(candidate) + "\"; content \"" + Escaped(content) + "\"");
    }
  }
  return 0;
}
