// The directory pass written out literally, call by call as the program's
// design gives it: the journal opened and read from its start for every
// file, the new name looked up before the create-new probe. The pass that
// ships must do exactly what this does; the differential test holds the two
// side by side.
#pragma once

#include "PassContract.h"
#include "RenameJob.h"

// Where the design shows the journal error box, this pass ends with the
// outcome for which the window shows it.
PassOutcome RunReferencePass(CRenameJob& job, CPassObserver& observer);
