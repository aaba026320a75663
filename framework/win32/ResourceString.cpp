#include "ResourceString.h"

#include <windows.h>

CString LoadResourceString(unsigned id) {
  // A string table entry holds at most 4095 UTF-16 units; two bytes each in
  // the ANSI code page is the most it can take.
  char buffer[8192];
  const int length = LoadStringA(GetModuleHandleA(nullptr), id, buffer, sizeof buffer);
  return length > 0 ? CString(buffer, length) : CString();
}
