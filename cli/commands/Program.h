// The whole of nomvane-cli, main's body: the shipped program runs it as it
// is; a test-only build of the same sources may hand in one more listener
// of every pass.
#pragma once

#include <memory>

#include "Output.h"
#include "PassContract.h"

// Makes the extra listener once the output exists; null for none.
using PassListenerMaker = std::unique_ptr<CPassObserver> (*)(COutput& output);

int RunProgram(int argc, char** argv, PassListenerMaker extraListener);
