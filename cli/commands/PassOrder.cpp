/*
 * Turns the parsed options into a comparator and the values it compares; both need the same
 * options, or the order could read a time never fetched.
 */
#include "PassOrder.h"

#include <cstdint>

#include "File.h"
#include "Platform.h"

CEntryOrder PassOrder(const CommandOptions& options, CharRule rule) {
  return CEntryOrder(rule, options.sort, options.reverse);
}

CSortedEntry SortKeyOf(const CString& name, const CString& dir, CPassMedium& medium, const CommandOptions& options) {
  CSortedEntry key;
  key.name = name;
  CFileState state;
  // The key test comes first, so other sorts cost no state query per entry.
  if ((options.sort == SortKey::mtime || options.sort == SortKey::size) &&
      medium.FileState(dir + kPathSeparator + name, state)) {
    key.mtime = static_cast<int64_t>(state.modified);
    key.size = state.size;
  }
  return key;
}
