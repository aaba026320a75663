/*
 * Writes the code page straight into the mbcs_posix global, keeping no earlier value.
 */
#include "CodePageForTests.h"

#include "MbcsPosixState.h"

void OverrideCodePageForTests(unsigned codePage) { mbcs_posix::g_systemCodePage = static_cast<int>(codePage); }
