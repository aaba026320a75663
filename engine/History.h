// The rename history: a record of every rename of every pass, written
// before the rename is made, so that a pass can be undone even after the
// process was killed in its middle.
//
// One file an entry (a pass, an undo or a redo over one folder), in the
// user's history directory (QueryHistoryDirectory), named
// "SEQUENCE-RUN.nvh", both numbers of ten decimal digits. The sequence
// number orders every entry whatever the clock says: a new file takes the
// number after the highest one there, created exclusively, so two processes
// never share one. RUN groups the entries of one run (every folder of a
// recursive run): it is the sequence number of the run's first file, so a
// lone pass has its own. The run's number is the ID that --history shows.
// A file is created at its pass's first rename, owner-only; a pass that
// renames nothing leaves none, an undo or redo leaves one unless the
// history has no room for it. It is text, one record a line, its fields
// separated by a tab; in a field, the bytes 0x00-0x1F, '%' and 0x7F are
// written as "%XX" (two upper-case hex digits), so that no name can break a
// line:
//
//   nomvane-history<TAB>3<TAB>UNRECORDED<TAB>STOP
//   pass<TAB>SEQUENCE<TAB>KIND<TAB>MILLISECONDS<TAB>DIR<TAB>ENCODING<TAB>SEARCH<TAB>REPLACEMENT<TAB>MODE<TAB>TARGET<TAB>RUN<TAB>ROOT
//   rename<TAB>OLD NAME<TAB>NEW NAME<TAB>VOLUME<TAB>INDEX<TAB>SIZE<TAB>MODIFIED<TAB>BORN
//   refused
//   kept<TAB>NAME NOW<TAB>NAME WANTED<TAB>WHY
//   ...
//   end<TAB>DONE<TAB>FAILED<TAB>UNRECORDED<TAB>LOST<TAB>ENDED
//
// UNRECORDED in the first line has ten digits and STOP one character; both
// are rewritten in place (no new space is needed for them, also on a full
// disk). UNRECORDED: the renames made whose record could not be written; a
// history that says 0 there is complete. STOP: why the entry stopped before
// its end: "-" it did not stop, "F" a file error ended it (the system
// refused a rename), "H" the history could not record its next rename.
// KIND is "pass" (a pass of the window or the command line),
// "undo" or "redo"; TARGET is the sequence number of the pass an undo or
// redo takes back or forward (0 for a pass), always lower than its own. DIR
// is the folder as its real absolute path (the full path on Windows), ROOT
// the run's folder; ENCODING the names' character set as --name-encoding
// names it ("cp932", "utf-8", "bytes"; Windows also "cpNNNN", another
// system code page), by which a reader under any code page splits the
// names; older files may say "auto", the system's, unnamed. MODE is 1 for every occurrence, 0 for
// the first. The names are files directly in DIR; a record naming anything
// else (a folder, an entry elsewhere) is damaged, and so is an entry whose
// DIR or ROOT is spelled otherwise than the system spells a real folder
// ("." or ".." parts; a DIR that an undo finds is not its own real path,
// such as a link). VOLUME, INDEX, SIZE, MODIFIED and BORN are the
// file's state before its rename (CFileState; BORN 0 where the file system
// records no birth time). An undo takes the file under the new name for
// the one renamed by IsSameFileSince: its INDEX and BORN, or where BORN is
// 0 its INDEX, SIZE and MODIFIED.
// A rename line of this format without BORN (written before birth times
// were recorded) is read as BORN 0.
//
// Each rename line is handed to the system before the rename is tried
// (CRecordFile). A rename was made unless a "refused" line follows it (it
// was not made: the new name proved taken, no file can have it, or the
// file system refused it); the last rename of a file without an end line
// is of unknown outcome (the process was killed before or after it). An undo
// or redo also writes a "kept" line for each file it does not move, with
// why: "back" or "forward" (already where it goes), "gone", "changed",
// "taken" or "refused" (the rename back was refused, or no file can have
// the name). The end line comes when the entry ends (normally, or stopped
// by a file error): DONE renames made (an undo: files back under their old
// names), FAILED files not renamed (an undo: files that a later undo may
// still bring back: "taken", "refused"), UNRECORDED as above, LOST (an
// undo: files that no undo can bring back: "gone", "changed"), ENDED the
// highest sequence number taken when the entry ended: the entries end in
// the order of their ENDED (a pass that ran long is as new as its end),
// never the clock's.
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
//
// Files of the second format ("nomvane-history<TAB>2<TAB>UNRECORDED", no
// STOP, an end line without ENDED: it ended at its own sequence number;
// renames without BORN, compared as where BORN is 0) are read and undone as
// before. Files of the first format
// ("nomvane-history<TAB>1") are not read: their folders were recorded as
// typed, which cannot be told apart safely; they are counted, and are the
// first ones dropped.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "CString.h"
#include "File.h"
#include "PassContract.h"
#include "RecordFile.h"

class CRenameJob;

constexpr int kHistoryRunsKept = 50;
// About six passes over 100,000 files.
constexpr uint64_t kHistoryBytesKept = uint64_t{64} * 1024 * 1024;

// Why an entry stopped before its end (STOP in its head).
enum class CHistoryStop { none, fileError, unrecordable };

// One run of passes recorded as one entry: every folder of a recursive
// run. Hand the same object to the writer of each of its passes; the run
// takes its number from the first one that records anything.
struct CHistoryRun {
  CString root;     // the run's folder, as given
  uint64_t id = 0;  // 0 until the first pass of the run recorded something
};

// Why the history stopped a pass that may not rename unrecorded files, at
// the rename it did not let happen.
class CHistoryRefusal : public std::runtime_error {
 public:
  enum Why {
    noFolder,       // no folder of the user's own can hold the history
    notCreatable,   // no file can be created in the history folder (where)
    notWritable,    // the history folder (where) has no room for the record: a full disk
    outsideFolder,  // the rename is not directly in the pass's folder
    noIdentity,     // the file's identity cannot be read
  };
  CHistoryRefusal(Why why, CString where, CString oldPath, CString newPath)
      : std::runtime_error("the history cannot record the rename"), m_why(why), m_where(std::move(where)),
        m_oldPath(std::move(oldPath)), m_newPath(std::move(newPath)) {}
  Why Reason() const { return m_why; }
  const CString& Where() const { return m_where; }
  const CString& OldPath() const { return m_oldPath; }
  const CString& NewPath() const { return m_newPath; }

 private:
  Why m_why;
  CString m_where;
  CString m_oldPath;
  CString m_newPath;
};

struct CHistoryOptions {
  // "pass", "undo" or "redo"; an undo and a redo name their pass by its
  // sequence number.
  const char* kind = "pass";
  uint64_t target = 0;
  // The names' character set as --name-encoding names it.
  CString encoding = "auto";
  // The run the pass belongs to; none: a run of its own.
  CHistoryRun* run = nullptr;
  // Write first: a rename whose record cannot be written is not made;
  // OnRenaming raises CHistoryRefusal instead (the command line). Otherwise
  // the pass goes on and the history says how many renames it could not
  // record (the window).
  bool writeFirst = false;
};

// Records one pass (or undo, or redo) as it runs; listen to it with this.
class CHistoryWriter : public CPassObserver {
 public:
  CHistoryWriter(const CRenameJob& job, const CHistoryOptions& options);
  CHistoryWriter(const char* kind, const CRenameJob& job) : CHistoryWriter(job, Kind(kind)) {}
  ~CHistoryWriter() override;
  CHistoryWriter(const CHistoryWriter&) = delete;
  CHistoryWriter& operator=(const CHistoryWriter&) = delete;

  void OnRenaming(const CString& oldPath, const CString& newPath) override;
  void OnRenamed(const CString& oldPath, const CString& newPath) override;
  void OnFailed(const CString& oldPath, const CString& newPath, ProbeResult why) override;

  // An undo's or redo's own outcomes: the rename under way was refused; a
  // file it leaves where it is, and why ("back", "gone", ...); `lost` when
  // no later undo can move it.
  void OnRefused();
  void OnKept(const CString& fromPath, const CString& toPath, const char* why, bool lost);

  // The pass ended normally: the end line, the file synced to the disk,
  // and, when the writer's run is its own, the history pruned
  // (PruneHistory). An undo or redo that moved nothing is recorded all the
  // same.
  void Finish();
  // The pass stops before its end, and why: the head says so in place (a
  // file error: the end line follows too; the writer does this itself when
  // an exception ends the pass).
  void Stop(CHistoryStop why);

  // The history file's name; empty while nothing was recorded.
  const CString& FileName() const { return m_fileName; }
  uint64_t Sequence() const { return m_sequence; }

 private:
  static CHistoryOptions Kind(const char* kind) {
    CHistoryOptions options;
    options.kind = kind;
    return options;
  }
  bool Open();
  bool WriteLine(const std::string& line);
  void Lost(CHistoryRefusal::Why why, const CString& oldPath, const CString& newPath);
  void RecordUnrecorded();
  bool NameOf(const CString& path, std::string& name) const;

  CHistoryOptions m_options;
  CHistoryRun m_ownRun;
  CHistoryRun* m_run;
  CString m_jobDir;  // as the pass's paths begin
  CString m_dir;     // its real absolute path
  std::string m_texts;  // the header's fields after ROOT's place: search, replacement, mode
  CString m_directory;
  CString m_fileName;
  uint64_t m_sequence = 0;
  CRecordFile m_file;
  bool m_opened = false;
  bool m_pending = false;       // a rename was announced and is not made yet
  bool m_pendingLost = false;   // and its record could not be written
  int m_exceptions = 0;         // uncaught exceptions when the writer was made
  CHistoryRefusal::Why m_why = CHistoryRefusal::noFolder;  // why the history could not be written
  CString m_where;
  CHistoryStop m_stop = CHistoryStop::none;
  int m_done = 0;
  int m_failed = 0;
  int m_unrecorded = 0;
  int m_lost = 0;
};

struct CHistoryRename {
  enum Outcome { done, refused, unknown };
  CString oldName;  // directly in the pass's folder
  CString newName;
  CFileState state;
  Outcome outcome = done;
};

// One history file: its head and end line always, its records once read.
struct CHistoryPass {
  CString file;  // the history file's name
  uint64_t sequence = 0;
  CString kind;  // "pass", "undo" or "redo"
  int64_t time = 0;
  CString dir;
  CString encoding;
  CString search;
  CString replace;
  int mode = 0;
  uint64_t target = 0;
  uint64_t run = 0;
  CString root;
  int version = 3;
  CHistoryStop stop = CHistoryStop::none;
  bool ended = false;  // the end line is there
  uint64_t endedAt = 0;  // ENDED (the second format: its own sequence number)
  uint64_t bytes = 0;    // the file's size, as ReadHistory found it
  int done = 0;
  int failed = 0;
  int unrecorded = 0;
  int lost = 0;
  bool recordsRead = false;
  std::vector<CHistoryRename> renames;
  int kept = 0;
  // What is wrong with the file from where it could no longer be read;
  // empty when it was read whole.
  std::string damage;
};

// Reads a history file's whole text (with `head` only its first two lines
// and, when it is there, its end line, which `tail` holds: the file's last
// bytes). False when even its head cannot be read; `damage` then says why,
// and after a true answer says where the rest stopped being readable.
bool ParseHistory(const std::string& text, CHistoryPass& pass);
bool ParseHistoryHead(const std::string& head, const std::string& tail, CHistoryPass& pass);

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
