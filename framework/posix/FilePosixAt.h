// What the POSIX file code shares with the held folder's calls under a
// directory descriptor (HeldFolderPosix.cpp).
#pragma once

#include <sys/stat.h>

#include <cstdint>

#include "File.h"

// The entry's attributes as Windows would report them; `path` is looked
// up under `dirfd` only when the listing's `type` does not tell.
uint32_t AttributesAt(int dirfd, const char* path, const char* name, unsigned char type);
// Whether CreateNew would take the path for its form.
bool IsCreatableOnEveryPlatform(const char* path);
// CFile::ProbeNew of `path` under `dirfd`, recorded (for the removal after
// a kill) under `recorded`, the path by which the next run finds it.
CFile::Probe ProbeNewAt(int dirfd, const char* path, const char* recorded);
// The state of `path` under `dir` (with AT_EMPTY_PATH: of `dir` itself),
// never through a symbolic link, birth time included where the file system
// keeps one; with `regular` and `owner` also whether it is a regular file
// and whose.
bool StatxState(int dir, const char* path, int flags, CFileState& state, bool* regular = nullptr,
                uid_t* owner = nullptr);
