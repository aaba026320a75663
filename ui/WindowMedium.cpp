#include "WindowMedium.h"

#include "DiskMedium.h"

// Each call makes a new disk medium, owned by the caller.
std::unique_ptr<CPassMedium> MakeWindowMedium() { return std::make_unique<CDiskMedium>(); }
