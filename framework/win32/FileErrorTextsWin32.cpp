/*
 * Loads file error texts from the string resources by adding the cause to a base id, an unknown
 * cause counting as genericException.
 */
#include <windows.h>

#include "FileErrorTexts.h"
#include "FileException.h"
#include "ResourceString.h"

CString FileErrorText(int cause) {
  if (cause < CFileException::genericException || cause > CFileException::endOfFile) {
    cause = CFileException::genericException;
  }
  return LoadResourceString(IDS_FILE_ERROR_BASE + cause);
}

CString UnnamedFileText() { return LoadResourceString(IDS_UNNAMED_FILE); }
