// The history's format: the lines of an entry's file, parsed and made
// here and nowhere else, from text to text (no disk). The rename history
// is a record of every rename of every pass, written before the rename is
// made, so that a pass can be undone even after the process was killed in
// its middle; Store.h keeps its files, Writer.h writes one, Stack.h and
// Undo.h read and move them.
//
// One file an entry (a pass, an undo or a redo over one folder), in the
// user's history directory (QueryHistoryDirectory), named
// "SEQUENCE-RUN.nvh", both numbers of ten decimal digits. The sequence
// number orders every entry whatever the clock says: a new file takes the
// number after the highest one there, created exclusively, so two processes
// never share one. RUN groups the entries of one run (every folder of a
// recursive run): a number of the run's own, the next after every run
// there, so that runs are numbered 1, 2, 3 however many folders each one
// has; it is the ID that --history shows. Its first file's sequence number
// is never below it. It is taken as the sequence numbers are (Store.h),
// under the same lock, from a counter of its own ("run" beside them).
// Files written before runs had numbers of their own carry the sequence
// number of the run's first file, which the same rules read as well.
// A file is created at its pass's first rename, owner-only; a pass that
// renames nothing leaves none, an undo or redo leaves one unless the
// history has no room for it. It is text, one record a line, its fields
// separated by a tab; in a field, the bytes 0x00-0x1F, '%' and 0x7F are
// written as "%XX" (two upper-case hex digits), so that no name can break a
// line:
//
//   nomvane-history<TAB>4<TAB>UNRECORDED<TAB>STOP
//   pass<TAB>SEQUENCE<TAB>KIND<TAB>MILLISECONDS<TAB>DIR<TAB>ENCODING<TAB>SEARCH<TAB>REPLACEMENT<TAB>MODE<TAB>TARGET<TAB>RUN<TAB>ROOT
//   rename<TAB>OLD NAME<TAB>NEW NAME<TAB>VOLUME<TAB>INDEX<TAB>SIZE<TAB>MODIFIED<TAB>BORN
//   rename-folder<TAB>OLD NAME<TAB>NEW NAME<TAB>VOLUME<TAB>INDEX<TAB>SIZE<TAB>MODIFIED<TAB>BORN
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
// names; older files may say "auto", the system's, unnamed. MODE is 1 for
// every occurrence, 0 for the first. SEARCH is empty only where the new
// names came from a list (the command line's --from), REPLACEMENT then too.
// The names are files directly in DIR, or with "rename-folder" folders
// directly in DIR (a pass with --dirs); a record naming anything else (a
// folder by "rename", an entry elsewhere) is damaged,
// and so is an entry whose DIR or ROOT is spelled otherwise than the
// system spells a real folder ("." or ".." parts; a DIR that an undo finds
// is not its own real path, such as a link). VOLUME, INDEX, SIZE, MODIFIED
// and BORN are the file's state before its rename (CFileState; BORN 0
// where the file system records no birth time). An undo takes the file
// under the new name for the one renamed by IsSameFileSince: its INDEX and
// BORN, or where BORN is 0 its INDEX, SIZE and MODIFIED. A rename line of
// this format without BORN (written before birth times were recorded) is
// read as BORN 0.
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
// by a file error): DONE files renamed (a file renamed in steps, through a
// stand-in name, counts once, and one taken back to its own name not at
// all; an undo: files back under their old names), FAILED files not renamed (an undo: files that a later undo may
// still bring back: "taken", "refused"), UNRECORDED as above, LOST (an
// undo: files that no undo can bring back: "gone", "changed"), ENDED the
// highest sequence number taken when the entry ended: the entries end in
// the order of their ENDED (a pass that ran long is as new as its end),
// never the clock's.
//
// Files of the third format ("nomvane-history<TAB>3", the same lines
// without "rename-folder") are read and undone as this one's.
// Files of the second format ("nomvane-history<TAB>2<TAB>UNRECORDED", no
// STOP, an end line without ENDED: it ended at its own sequence number;
// renames without BORN, compared as where BORN is 0) are read and undone as
// before. Files of the first format
// ("nomvane-history<TAB>1") are not read: their folders were recorded as
// typed, which cannot be told apart safely; they are counted, and are the
// first ones dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CString.h"
#include "File.h"
#include "Mbcs.h"

enum class CHistoryKind { pass, undo, redo };
// "pass", "undo" or "redo", as KIND is written.
const char* KindName(CHistoryKind kind);

// Why an entry stopped before its end (STOP in its head).
enum class CHistoryStop { none, fileError, unrecordable };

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
  CHistoryKind kind = CHistoryKind::pass;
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
  bool ended = false;    // the end line is there
  uint64_t endedAt = 0;  // ENDED (the second format: its own sequence number)
  uint64_t bytes = 0;    // the file's size, as the store found it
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

// The lines a writer hands to the file, each with its line end. The head:
// the first line (no unrecorded renames, not stopped) and the pass line,
// from the head's fields of `head`.
std::string FormatHead(const CHistoryPass& head);
std::string FormatRename(const CString& oldName, const CString& newName, const CFileState& state);
std::string FormatRefused();
std::string FormatKept(const CString& from, const CString& to, const char* why);
std::string FormatEnd(int done, int failed, int unrecorded, int lost, uint64_t endedAt);
// What is rewritten in place in the first line, and where.
extern const size_t kHistoryCounterOffset;
extern const size_t kHistoryStopOffset;
std::string FormatCounter(int unrecorded);
char FormatStop(CHistoryStop stop);

// An entry directly in a folder: no separator, no parent or self, nothing
// that reaches elsewhere. Judged on characters of the names' own set, as a
// Windows name's second byte can be a backslash's.
bool IsPlainName(const CString& name, CharRule rule);

// An entry's file name, "SEQUENCE-RUN.nvh", and its numbers.
std::string EntryFileName(uint64_t sequence, uint64_t run);
bool ParseEntryFileName(const std::string& name, uint64_t& sequence, uint64_t& run);
// Whether a file's name ends as an entry's does (also the first format's).
bool HasEntrySuffix(const std::string& name);
