// The bytes of --from's list: a file's or standard input's, whole and as
// they are (no line ends converted, no end-of-file character on Windows).
// The platform's calls in cli/posix and cli/win32.
#pragma once

#include <string>

// Reads the file at `path` (as given: no character set converted); null,
// or why it cannot be read (a TrNoop text).
const char* ReadListFile(const std::string& path, std::string& text);
// The same for standard input, read to its end. Ctrl-C ends either read
// (Interrupted() then tells it), with what came until then.
const char* ReadStandardInput(std::string& text);
