// The history's store: the folder of the user's own that holds one file
// an entry (QueryHistoryDirectory), the sequence numbers that name and
// order the entries, reading them, and what is kept.
//
// Which entries are kept (PruneHistory, once per run): the newest 50 runs,
// and no more than 64 MiB of files beyond those never dropped. Only ended
// runs are dropped, the one that ended longest ago first; an entry that did
// not end (killed, or still running) counts as ended at the next entry over
// its folder, which took the folder's lock and so found it free. Never
// dropped: the newest entry over each folder (a running pass's is one: no
// other entry over its folder can begin while it holds the lock), and a
// pass that a kept undo or redo takes back or forward. Sequence numbers
// below the highest whose files are gone were dropped (CHistory::dropped).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CString.h"
#include "RecordFile.h"
#include "history/Format.h"

constexpr int kHistoryRunsKept = 50;
// About six passes over 100,000 files.
constexpr uint64_t kHistoryBytesKept = uint64_t{64} * 1024 * 1024;

// What the history directory holds: every entry's head and end line, in
// the order of their sequence numbers.
struct CHistory {
  CString directory;
  std::vector<CHistoryPass> passes;
  // "FILE: what is wrong", for each file that could not be read whole.
  std::vector<std::string> problems;
  int oldFormat = 0;  // files of the first format, not read
  // Sequence numbers below the highest that no file has: their entries
  // were dropped (PruneHistory, or by hand).
  uint64_t dropped = 0;
  // Every file that looks like an entry's, read or not (PruneHistory
  // drops unreadable ones too).
  struct File {
    std::string name;
    uint64_t sequence = 0;  // 0: a file of the first format
    uint64_t run = 0;
    uint64_t bytes = 0;
  };
  std::vector<File> files;
};

// False when there is no history directory to read.
bool ReadHistory(CHistory& history);
// Reads the records of one entry; false, with the problem added, when they
// could not all be read (those before the damage are kept).
bool ReadRecords(CHistory& history, CHistoryPass& pass);

// Drops what the history no longer keeps (see the top of this file). Once
// per run: the writer of a run of its own does it at its Finish; whoever
// holds a CHistoryRun of several passes calls it when the run is over.
struct CHistoryBounds {
  size_t runs = kHistoryRunsKept;
  uint64_t bytes = kHistoryBytesKept;
};
void PruneHistory(const CHistoryBounds& bounds = CHistoryBounds());

// An entry's file, newly made: the next sequence number in `historyDir`,
// taken under the lock of the history's counter (a file "sequence" beside
// the entries that holds the highest number taken), by an exclusive create;
// `run` 0 makes the entry a run of its own. False when no file can be
// created there. Neither this nor HighestSequence lists the entries, unless
// the counter holds no number (a history an older version kept).
struct CNewEntry {
  std::string name;
  uint64_t sequence = 0;
  uint64_t run = 0;
};
bool CreateEntry(const CString& historyDir, uint64_t run, CRecordFile& file, CNewEntry& entry);
// The highest sequence number taken in `historyDir`: an entry's end.
uint64_t HighestSequence(const CString& historyDir);
