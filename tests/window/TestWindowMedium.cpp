// The window's medium in the window's tests, linked in place of the
// program's (ui/WindowMedium.cpp): the disk, with the names a test has the
// listing meet again (MetAgainMedium.h); none unless a test names them.
#include "DiskMedium.h"
#include "MetAgainMedium.h"
#include "WindowMedium.h"

std::unique_ptr<CPassMedium> MakeWindowMedium() { return std::make_unique<COwnMetAgainMedium<CDiskMedium>>(); }
