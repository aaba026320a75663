// libFuzzer target: the history's parser, the only reader of files a user
// can edit. The input is an entry's whole file. Whatever it holds, parsing
// ends without a fault, and what it accepts holds together:
// - every rename names an entry directly in the folder;
// - the head and end read alone (what --history reads) agree with the
//   whole file read, wherever the whole file is undamaged;
// - the entry made again from what was read (the writer's own lines) reads
//   back as the same entry: the same head, renames, outcomes and counts.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Mbcs.h"
#include "history/Format.h"

namespace {

constexpr size_t kMaxInput = 4096;

std::string Shown(const std::string& s) {
  std::string out;
  char hex[8];
  for (unsigned char c : s.substr(0, 300)) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  if (s.size() > 300) out += "... (" + std::to_string(s.size()) + " bytes)";
  return out;
}

[[noreturn]] void Fail(const char* what, const std::string& input) {
  std::fprintf(stderr, "history: %s\n  input \"%s\"\n", what, Shown(input).c_str());
  std::abort();
}

bool SameHead(const CHistoryPass& a, const CHistoryPass& b) {
  return a.sequence == b.sequence && a.kind == b.kind && a.time == b.time && a.dir == b.dir &&
         a.encoding == b.encoding && a.search == b.search && a.replace == b.replace && a.mode == b.mode &&
         a.target == b.target && a.run == b.run && a.root == b.root && a.stop == b.stop;
}

// The end line, and the unrecorded renames that the head's counter and the
// end line count between them.
bool SameEnd(const CHistoryPass& a, const CHistoryPass& b) {
  return a.ended == b.ended && a.unrecorded == b.unrecorded &&
         (!a.ended || (a.done == b.done && a.failed == b.failed && a.lost == b.lost && a.endedAt == b.endedAt));
}

// The entry as the writer would have written it.
std::string Rewritten(const CHistoryPass& pass) {
  std::string text = FormatHead(pass);
  text.replace(kHistoryCounterOffset, 10, FormatCounter(pass.unrecorded));
  text[kHistoryStopOffset] = FormatStop(pass.stop);
  for (const CHistoryRename& rename : pass.renames) {
    text += FormatRename(rename.oldName, rename.newName, rename.state);
    if (rename.outcome == CHistoryRename::refused) text += FormatRefused();
  }
  if (pass.ended) text += FormatEnd(pass.done, pass.failed, pass.unrecorded, pass.lost, pass.endedAt);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return -1;
  const std::string input(reinterpret_cast<const char*>(data), size);
  CHistoryPass whole;
  const bool read = ParseHistory(input, whole);
  CHistoryPass head;
  const bool headRead = ParseHistoryHead(input, std::string(), head);
  if (read != headRead) Fail("the head alone and the whole file disagree on whether the head is readable", input);
  if (!read) return 0;
  if (!SameHead(whole, head)) Fail("the head alone reads another head", input);
  const CharRule rule = CharRuleOfEncodingName(whole.encoding.str());
  for (const CHistoryRename& rename : whole.renames) {
    if (!IsPlainName(rename.oldName, rule) || !IsPlainName(rename.newName, rule)) {
      Fail("a rename reaches out of the folder", input);
    }
  }
  if (!whole.damage.empty()) return 0;
  if (!SameEnd(whole, head)) Fail("the end read alone differs from the end read in the whole file", input);

  const std::string again = Rewritten(whole);
  CHistoryPass back;
  if (!ParseHistory(again, back) || !back.damage.empty()) Fail("the entry made again does not read back", input);
  if (!SameHead(whole, back) || !SameEnd(whole, back)) Fail("the entry made again reads another head or end", input);
  if (back.renames.size() != whole.renames.size()) Fail("the entry made again reads other renames", input);
  for (size_t i = 0; i < back.renames.size(); ++i) {
    const CHistoryRename& a = whole.renames[i];
    const CHistoryRename& b = back.renames[i];
    if (a.oldName != b.oldName || a.newName != b.newName || a.state != b.state || a.outcome != b.outcome) {
      Fail("a rename made again reads back otherwise", input);
    }
  }
  return 0;
}
