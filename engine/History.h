// The rename history: a record of every rename of every pass, written
// before the rename is made, so that a pass can be undone even after the
// process was killed in its middle.
//
// One file a pass, in the user's history directory (QueryHistoryDirectory),
// named "YYYYMMDD-HHMMSS-mmm-PID-NN.nvh" after the time of its first rename
// (UTC) and the process, so that names sort by time; the newest 50 are kept. The file is
// created at the pass's first rename, owner-only; a pass that renames
// nothing leaves none. It is text, one record a line, its fields separated
// by a tab; in a field, the bytes 0x00-0x1F, '%' and 0x7F are written as
// "%XX" (two upper-case hex digits), so that no name can break a line:
//
//   nomvane-history<TAB>1
//   pass<TAB>KIND<TAB>MILLISECONDS<TAB>DIR<TAB>SEARCH<TAB>REPLACEMENT<TAB>MODE<TAB>UNDOES
//   rename<TAB>OLD PATH<TAB>NEW PATH<TAB>VOLUME<TAB>INDEX<TAB>SIZE<TAB>MODIFIED
//   ...
//   end<TAB>RENAMED<TAB>FAILED<TAB>complete|incomplete
//
// KIND is "pass" (a pass of the window or the command line) or "undo" (an
// undo, whose UNDOES names the history file of the pass it undid; empty for
// a pass). MODE is 1 for every occurrence, 0 for the first. The numbers are
// decimal; VOLUME, INDEX, SIZE and MODIFIED are the file's state before its
// rename (CFileState: device and inode, or volume serial and file index,
// with size and last write). Each rename line is handed to the system
// before the rename is made (CRecordFile); a process killed in its middle
// can leave zero bytes behind the last line, which end the reading. The end line comes when the pass ends
// normally; "incomplete" says that some record could not be written. A
// file without an end line belongs to a pass that was ended by a file error
// or killed.
#pragma once

#include <string>
#include <vector>

#include "CString.h"
#include "File.h"
#include "PassContract.h"
#include "RecordFile.h"

class CRenameJob;

struct CHistoryRename {
  CString oldPath;
  CString newPath;
  CFileState state;
};

struct CHistoryPass {
  CString file;  // the history file's name, which names the pass
  CString kind;  // "pass" or "undo"
  int64_t time = 0;
  CString dir;
  CString search;
  CString replace;
  int mode = 0;
  CString undoes;
  std::vector<CHistoryRename> renames;
  bool ended = false;  // the end line is there
  int renamed = 0;
  int failed = 0;
  bool complete = false;
};

constexpr int kHistoryPassesKept = 50;

// Records one pass as it runs; listen to the pass with it. Nothing it
// fails to write changes the pass: the record says it is incomplete.
class CHistoryWriter : public CPassObserver {
 public:
  CHistoryWriter(const CString& kind, const CRenameJob& job, const CString& undoes = CString());
  ~CHistoryWriter() override;
  CHistoryWriter(const CHistoryWriter&) = delete;
  CHistoryWriter& operator=(const CHistoryWriter&) = delete;

  void OnRenaming(const CString& oldPath, const CString& newPath) override;
  void OnRenamed(const CString&, const CString&) override { ++m_renamed; }
  void OnFailed(const CString&, const CString&, ProbeResult) override { ++m_failed; }

  // The pass ended normally: the end line, the file synced to the disk,
  // and the oldest files beyond the newest 50 removed.
  void Finish();

  // The history file's name; empty while nothing was recorded.
  const CString& FileName() const { return m_fileName; }

 private:
  bool Open();
  void WriteLine(const std::string& line);

  std::string m_header;
  CString m_directory;
  CString m_fileName;
  CRecordFile m_file;
  bool m_opened = false;
  bool m_incomplete = false;
  int m_renamed = 0;
  int m_failed = 0;
};

// Reads one history file's text; false when it is no history.
bool ParseHistory(const std::string& text, CHistoryPass& pass);
// Every recorded pass that can be read, oldest first.
std::vector<CHistoryPass> ReadHistory();
