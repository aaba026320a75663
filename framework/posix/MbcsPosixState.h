// The state behind the POSIX system rule, apart from Mbcs.h so that no
// caller of the rule sees it. The framework's own code reads it only in
// MbcsPosix.cpp; the one writer outside is the tests' hook
// (tests/support/CodePageForTests.h), which decides it instead of the
// locale. No shipped program includes this header.
#pragma once

namespace mbcs_posix {

// The code page that the system rule follows: 932, or 0 for one byte per
// character; -1 until the locale decides it at the first lead-byte test.
extern int g_systemCodePage;

}  // namespace mbcs_posix
