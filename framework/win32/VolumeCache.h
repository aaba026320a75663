// The volume serial numbers that a CVolumeScope remembers, by folder: a
// file's state names its volume, and asking for it reaches the volume's
// driver (under Wine its mount manager, another process) on every call.
#pragma once

#include <cstdint>

// The serial remembered for the folder that holds `path`; false when no
// scope lives or it was not asked yet.
bool KnownVolume(const char* path, uint64_t& volume);
void RememberVolume(const char* path, uint64_t volume);
