// What the command line learns of DIR before a pass, so that a refusal says
// the true reason. The platform's calls in cli/posix and cli/win32.
#pragma once

#include <string>

enum class FolderState { folder, missing, notFolder, unreadable };

struct FolderCheck {
  FolderState state = FolderState::folder;
  // Why it cannot be read (TrNoop text), for `unreadable`.
  const char* reason = nullptr;
};

// DIR as the pass takes it: without trailing separators, as a user or tab
// completion types them ("photos/", "C:\pics\"); a root stays the root
// ("/" is "/.", "C:\" is "C:\."), so that every path the pass builds from
// it names the same folder.
std::string FolderForPass(const std::string& dir);

FolderCheck CheckFolder(const std::string& dir);

// Whether a replacement or a new name holds a character that separates
// folders in a path (Windows: "\\" and "/"), judged on the names'
// characters: the second byte of 表 (95 5C) is none. A new name holding
// one would name a file in another folder.
bool HoldsPathSeparator(const std::string& text);
