// Why a file was not renamed, as the listing tells it: of a new name that no
// file could have, the true reason where it can be told. The platform's
// calls in cli/posix and cli/win32.
#pragma once

#include <string>

// Why a file was not renamed: a word for scripts (--json's "reason") and
// the listing's text (TrNoop, "failed: ..."); both null for none.
struct FailureReason {
  const char* code = nullptr;
  const char* text = nullptr;
};

// Why no file can have the new name `name` in `dir` (`newPath`, the two
// joined), where it can be told: the name is empty, holds a character that
// no name of Nomvane's may hold, the folder refuses new names, the name is
// too long.
FailureReason WhyNoFileCanHave(const std::string& dir, const std::string& name, const std::string& newPath);
