/*
 * Maps a file error's cause number to its message through a fixed table.
 */
#include "FileErrorTexts.h"
#include "FileException.h"

namespace {

// Indexed by cause, so the order must match the cause numbers: 2 is not found, 14 end of file.
const char* const kTexts[] = {
    TEXT_FILE_GENERIC,           // none: not raised; the generic text if ever shown
    TEXT_FILE_GENERIC,           TEXT_FILE_NOT_FOUND,          TEXT_FILE_BAD_PATH,
    TEXT_FILE_TOO_MANY_OPEN,     TEXT_FILE_ACCESS_DENIED,      TEXT_FILE_INVALID_FILE,
    TEXT_FILE_REMOVE_CURRENT_DIR, TEXT_FILE_DIRECTORY_FULL,    TEXT_FILE_BAD_SEEK,
    TEXT_FILE_HARD_IO,           TEXT_FILE_SHARING_VIOLATION,  TEXT_FILE_LOCK_VIOLATION,
    TEXT_FILE_DISK_FULL,         TEXT_FILE_END_OF_FILE,
};

}  // namespace

CString FileErrorText(int cause) {
  // The table has 15 entries, so -1 or 15 becomes 1, the generic text.
  if (cause < 0 || cause >= static_cast<int>(sizeof kTexts / sizeof kTexts[0])) cause = 1;
  return kTexts[cause];
}

CString UnnamedFileText() { return TEXT_UNNAMED_FILE; }
