#pragma once

#include "CString.h"

// A string resource of the program's own module by number, in the ANSI code
// page; empty when the string is missing.
CString LoadResourceString(unsigned id);
