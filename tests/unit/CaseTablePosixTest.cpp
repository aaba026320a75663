// The compiled case table against Unicode's own data, every code point:
// the runs, their strides and the reader's look-back together. Natively
// only, where Debian's unicode-data puts UnicodeData.txt (bootstrap.sh
// installs it).

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "replace/LetterCase.h"

namespace {

// Loads the listed mappings first, then walks the whole code space, so that a code point without a
// line of its own is checked too: the table must leave it as it is.
TEST(CaseTableTest, EveryCodePointAsUnicodeDataMapsIt) {
  std::ifstream data("/usr/share/unicode/UnicodeData.txt");
  ASSERT_TRUE(data) << "UnicodeData.txt is missing: scripts/bootstrap.sh installs unicode-data";
  struct Mapping {
    char32_t upper, lower, title;
  };
  std::map<char32_t, Mapping> mapped;
  std::string line;
  while (std::getline(data, line)) {
    std::vector<std::string> fields;
    std::stringstream stream(line);
    std::string field;
    while (std::getline(stream, field, ';')) fields.push_back(field);
    // getline gives no field behind the last semicolon, so a line with an empty title field splits
    // into 14 fields; the padding makes fields[14] readable.
    fields.resize(15);
    const auto code = static_cast<char32_t>(std::stoul(fields[0], nullptr, 16));
    auto of = [&](const std::string& text, char32_t otherwise) {
      return text.empty() ? otherwise : static_cast<char32_t>(std::stoul(text, nullptr, 16));
    };
    // Upper is worked out first because an empty title field falls back on it, not on the code
    // itself. For 0061 the upper field gives 0041, and the empty lower field gives 0061 again.
    const char32_t upper = of(fields[12], code);
    mapped[code] = {upper, of(fields[13], code), of(fields[14], upper)};
  }
  // With a file cut short, most code points would be expected to map to themselves; the count
  // stops the test before that.
  ASSERT_GT(mapped.size(), 30000U);
  int wrong = 0;
  // Ends after ten wrong code points, which keeps the output of a badly broken table short.
  for (char32_t code = 0; code <= 0x10FFFF && wrong < 10; ++code) {
    const auto found = mapped.find(code);
    const Mapping expected = found == mapped.end() ? Mapping{code, code, code} : found->second;
    const Mapping got = {CodePointInCase(code, LetterCase::upper), CodePointInCase(code, LetterCase::lower),
                         CodePointInCase(code, LetterCase::title)};
    if (got.upper != expected.upper || got.lower != expected.lower || got.title != expected.title) {
      ++wrong;
      ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned long>(code) << ": upper "
                    << static_cast<unsigned long>(got.upper) << " lower " << static_cast<unsigned long>(got.lower)
                    << " title " << static_cast<unsigned long>(got.title) << ", expected "
                    << static_cast<unsigned long>(expected.upper) << " " << static_cast<unsigned long>(expected.lower)
                    << " " << static_cast<unsigned long>(expected.title);
    }
  }
}

}  // namespace
