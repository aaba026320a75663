// The Windows console program: the catalogue's texts compiled in (the
// table that scripts/po-table.py makes from po/ja.po at build time, code
// page 932 bytes as every fixed text of this build), spoken on a system
// whose code page is 932.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "Messages.h"
#include "MessageTable.h"

namespace {

bool g_japanese = false;

}  // namespace

void ChooseMessageLanguage() { g_japanese = GetACP() == 932; }

const char* Tr(const char* english) {
  if (!g_japanese) return english;
  const CatalogueEntry* end = kCatalogue + kCatalogueSize;
  const CatalogueEntry* found = std::lower_bound(
      kCatalogue, end, english, [](const CatalogueEntry& entry, const char* id) { return std::strcmp(entry.english, id) < 0; });
  return found != end && std::strcmp(found->english, english) == 0 ? found->japanese : english;
}

bool MessagesInJapanese() { return g_japanese; }

std::string SystemErrorText(long error) { return "Windows error " + std::to_string(error); }
