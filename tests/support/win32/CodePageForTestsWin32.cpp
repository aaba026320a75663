#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "CodePageForTests.h"

void OverrideCodePageForTests(unsigned codePage) {
  const UINT system = GetACP();
  if (system == codePage) return;
  // A test written for this code page would judge other characters here.
  std::fprintf(stderr, "the tests need the ANSI code page %u, and the system's is %u (its locale: LC_ALL)\n", codePage,
               system);
  std::abort();
}
