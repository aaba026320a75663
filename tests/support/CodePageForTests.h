// The tests' hold on the code page behind the system rule (IsLeadByte and
// CharRule::system), so that a test of double-byte names means the same on
// every machine. Test-only: no shipped program links it.
#pragma once

// POSIX: decides the system rule's code page instead of the locale (932,
// or 0 for one byte per character), for the rest of the process. Windows
// follows its ANSI code page and has no such switch: there this only checks
// that the system's code page is the one asked for (the tests' Wine runs a
// Japanese locale) and ends the process, saying why, when it is not.
void OverrideCodePageForTests(unsigned codePage);
