// Ctrl-C during a pass, a dry run or an undo: the rename under way
// finishes, the pass stops before its next file, its history entry and its
// journal are ended as at its end, the counts so far are shown, and the
// exit status is kExitInterrupted. POSIX: SIGINT and SIGTERM; Windows:
// Ctrl-C, Ctrl-Break and the console's closing (SetConsoleCtrlHandler).
// The handler only sets a flag, which the pass reads between files.
#pragma once

// Catches the interruptions from here on.
void CatchInterruptions();
// Whether one has come.
bool Interrupted();
// The command has finished with what an interruption asked: on Windows a
// console that is closing waits for this before it ends the process.
void InterruptionHandled();
