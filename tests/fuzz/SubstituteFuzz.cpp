// libFuzzer target: the substitution of a whole name (CRenameJob::
// SubstituteName), against a model of its rules written here without the
// framework's search, in code page 932 and with one byte per character.
//
// Input: one mode byte (bit 0: every occurrence), then the name, the search
// text and the replacement, separated by zero bytes. Names and the texts of
// the window's fields never hold a zero byte, so neither do the fields here.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CodePageForTests.h"
#include "RenameJob.h"

namespace {

// Inputs are bounded so that every loop ends well within libFuzzer's time
// limit for one input: a loop that does not end shows up as a timeout.
constexpr size_t kMaxInput = 1024;

struct Fields {
  bool replaceAll = false;
  std::string name;
  std::string search;
  std::string replace;
};

Fields Split(const uint8_t* data, size_t size) {
  Fields fields;
  if (size == 0) return fields;
  fields.replaceAll = (data[0] & 1) != 0;
  std::string* parts[] = {&fields.name, &fields.search, &fields.replace};
  size_t part = 0;
  for (size_t i = 1; i < size; ++i) {
    if (data[i] == 0) {
      if (++part == 3) break;
    } else {
      parts[part]->push_back(static_cast<char>(data[i]));
    }
  }
  return fields;
}

bool IsLead(unsigned codePage, char c) {
  const unsigned char b = static_cast<unsigned char>(c);
  return codePage == 932 && ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC));
}

// The search: candidates from `start`, two bytes on after a lead byte and
// one otherwise; a candidate too close to the end to hold the text is not
// tried.
int ModelFind(unsigned codePage, const std::string& text, const std::string& sub, int start) {
  const int length = static_cast<int>(text.size());
  const int subLength = static_cast<int>(sub.size());
  for (int pos = start; pos + subLength <= length; pos += IsLead(codePage, text[pos]) ? 2 : 1) {
    if (text.compare(static_cast<size_t>(pos), sub.size(), sub) == 0) return pos;
  }
  return -1;
}

struct ModelResult {
  std::string name;
  bool changed = false;
  int lastPos = 0;
  std::vector<int> matches;  // positions in the working name, step by step
};

// The name substitution, step by step as the rules state it.
ModelResult Model(unsigned codePage, const Fields& f) {
  ModelResult r;
  r.name = f.name;
  // Every changing step leaves a shorter tail behind its start, so the loop
  // ends within as many steps as the name has bytes.
  for (size_t steps = 0;; ++steps) {
    if (steps > f.name.size() + 1) {
      std::fprintf(stderr, "model: every-occurrence loop does not end\n");
      std::abort();
    }
    const std::string before = r.name;
    int start = 0;
    if (!r.changed) {
      r.lastPos = 0;
    } else {
      start = r.lastPos + static_cast<int>(f.replace.size());
    }
    // A name not longer than the start position is returned unchanged, and
    // the last position keeps its value.
    if (static_cast<int>(r.name.size()) > start) {
      r.lastPos = ModelFind(codePage, r.name, f.search, start);
      if (r.lastPos >= 0) {
        r.matches.push_back(r.lastPos);
        r.name.replace(static_cast<size_t>(r.lastPos), f.search.size(), f.replace);
      }
    }
    if (r.name == before) break;
    r.changed = true;
    if (!f.replaceAll) break;
  }
  return r;
}

std::string Escaped(const std::string& s) {
  std::string out;
  char hex[8];
  for (unsigned char c : s) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

[[noreturn]] void Fail(const char* what, unsigned codePage, const Fields& f, const std::string& detail) {
  std::fprintf(stderr, "substitute: %s (code page %u, %s)\n  name \"%s\" search \"%s\" replacement \"%s\"\n  %s\n",
               what, codePage, f.replaceAll ? "every occurrence" : "first only", Escaped(f.name).c_str(),
               Escaped(f.search).c_str(), Escaped(f.replace).c_str(), detail.c_str());
  std::abort();
}

// Where characters begin when the text is read from its first byte.
std::vector<bool> CharacterStarts(unsigned codePage, const std::string& text) {
  std::vector<bool> starts(text.size() + 1, false);
  for (size_t pos = 0; pos < text.size(); pos += IsLead(codePage, text[pos]) ? 2 : 1) starts[pos] = true;
  return starts;
}

// Whether the text ends on a whole character (no lone lead byte at its end).
bool EndsOnWholeCharacter(unsigned codePage, const std::string& text) {
  size_t pos = 0;
  while (pos < text.size()) pos += IsLead(codePage, text[pos]) ? 2 : 1;
  return pos == text.size();
}

void Check(unsigned codePage, const Fields& f) {
  OverrideCodePageForTests(codePage);
  CRenameJob job;
  job.SetUp("dir", CString(f.search), CString(f.replace), f.replace.empty(), f.replaceAll ? 1 : 0);
  CString newName;
  const bool changed = job.SubstituteName(CString(f.name), newName);

  if (f.search.empty()) {
    // The window never runs an empty search text; the job leaves the name alone.
    if (changed || newName.str() != f.name) Fail("an empty search text changed the name", codePage, f, "");
    return;
  }

  const ModelResult model = Model(codePage, f);
  if (newName.str() != model.name || changed != model.changed) {
    Fail("differs from the model", codePage, f,
         "got \"" + Escaped(newName.str()) + "\" changed " + std::to_string(changed) + ", model \"" +
             Escaped(model.name) + "\" changed " + std::to_string(model.changed));
  }
  if (CRenameJob::s_nLastPos != model.lastPos) {
    Fail("last position differs from the model", codePage, f,
         "got " + std::to_string(CRenameJob::s_nLastPos) + ", model " + std::to_string(model.lastPos));
  }

  // Occurrences are replaced left to right and never overlap, and text a
  // replacement brings in is never searched again: each match lies in the
  // untouched rest of the original name. When the search text ends on a
  // whole character, each match also begins where a character of the
  // original name begins, never at a second byte. (A search text ending in
  // a lone lead byte ends its match inside a character of the name, and the
  // next search starts at that character's second byte.)
  const std::vector<bool> starts = CharacterStarts(codePage, f.name);
  const bool wholeSearch = EndsOnWholeCharacter(codePage, f.search);
  const long shift = static_cast<long>(f.replace.size()) - static_cast<long>(f.search.size());
  long originalEnd = 0;  // where the untouched rest of the original name begins
  for (size_t i = 0; i < model.matches.size(); ++i) {
    const long original = model.matches[i] - shift * static_cast<long>(i);
    if (original < originalEnd || f.name.compare(static_cast<size_t>(original), f.search.size(), f.search) != 0) {
      Fail("a match outside the rest of the original name", codePage, f, "match " + std::to_string(i));
    }
    if (wholeSearch && !starts[static_cast<size_t>(original)]) {
      Fail("a match at a second byte", codePage, f, "at " + std::to_string(original) + " of the original name");
    }
    originalEnd = original + static_cast<long>(f.search.size());
  }
  if (!f.replaceAll && model.matches.size() > 1) Fail("first-only mode replaced twice", codePage, f, "");
  if (f.replace == f.search && changed) Fail("a replacement equal to the search text changed the name", codePage, f, "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return -1;
  const Fields fields = Split(data, size);
  Check(932, fields);
  Check(0, fields);
  return 0;
}
