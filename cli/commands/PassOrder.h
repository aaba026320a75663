// The order in which a planned pass takes a folder's entries: the key of
// --sort and --reverse, ties broken by the natural order. Every planned
// pass takes it from here, so that the listing, the conflicts (the first in
// order wins) and the counts follow one order: each listed entry gets its
// SortKeyOf, and the entries are sorted by PassOrder.
#pragma once

#include "CString.h"
#include "Mbcs.h"
#include "Options.h"
#include "PassContract.h"
#include "plan/NaturalOrder.h"

// The order that --sort and --reverse chose, by characters of `rule`.
CEntryOrder PassOrder(const CommandOptions& options, CharRule rule);

// What that order reads of the entry `name` of the folder `dir`: the name,
// and its time or size only where the key reads them, asked of the medium
// that holds the folder (0 where it cannot tell).
CSortedEntry SortKeyOf(const CString& name, const CString& dir, CPassMedium& medium, const CommandOptions& options);
