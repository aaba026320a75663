// The medium of the window's pass. Its own translation unit, so that the
// window's tests can link their own in its place (a medium that has the
// listing meet a renamed file again, which no real listing under Wine
// can be made to do); the program links this one.
#pragma once

#include <memory>

#include "PassContract.h"

std::unique_ptr<CPassMedium> MakeWindowMedium();
