// The system's temporary and current directories, and the narrow points at
// which the engine reaches the window system.
#pragma once

// Both answer as GetTempPathA and GetCurrentDirectoryA do: the length of the
// text written, 0 on failure, or the size needed when it does not fit.
// The temporary directory ends in a separator; the current directory has
// none at its end except at a root.
unsigned QueryTempPath(char* buffer, unsigned size);
unsigned QueryCurrentDirectory(char* buffer, unsigned size);

// Sends `message` (both parameters 0) to the control `controlId` of the
// application's main window; nothing when there is no main window.
void SendToMainWindowControl(int controlId, unsigned message);

// Removes, translates and dispatches one waiting message of the thread's
// windows, if any; returns at once otherwise.
void PumpOneWindowMessage();

// An error box with no owner and one OK button (standard error on POSIX).
void ShowOwnerlessErrorBox(const char* text, const char* caption);

// A warning box of the window's own kind: modal to the application's main
// window (ownerless when there is none), one OK button (standard error on
// POSIX).
void ShowMainWindowWarningBox(const char* text, const char* caption);
