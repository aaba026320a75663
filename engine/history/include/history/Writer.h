// The history's writer: records one pass (or undo, or redo) over one
// folder as it runs, each rename before it is made (Format.h has the
// lines, Store.h the file's place and name). It hears the pass as an
// observer, and is told what it records by a CHistorySubject, never by the
// pass's job.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

#include "CString.h"
#include "PassContract.h"
#include "RecordFile.h"
#include "history/Format.h"
#include "history/Trail.h"

// One run of passes recorded as one entry: every folder of a recursive
// run. Hand the same object to the writer of each of its passes; the run
// takes its number from the first one that records anything.
struct CHistoryRun {
  CString root;     // the run's folder, as given
  uint64_t id = 0;  // 0 until the first pass of the run recorded something
  // What the first pass that recorded something learnt, for the others:
  // the history folder, and the run's folder as its real absolute path.
  CString historyDir;
  CString realRoot;
  // The history folder whose entries of the run are written whole but not
  // yet synced to the disk (empty: none): where the system syncs a whole
  // file system at once, the run's end does that once (FinishRun).
  CString unsynced;
};

// A run of several passes is over: what its entries wrote is synced to the
// disk, and the history pruned (PruneHistory). Whoever holds the run calls
// it once, after its last pass.
void FinishRun(CHistoryRun& run);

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

// What an entry records of its pass: the folder as the pass's paths begin
// with it, and the texts and mode. An undo records the pass's texts the
// other way round.
struct CHistorySubject {
  CString dir;
  CString search;
  CString replace;
  bool replaceAll = false;
};

struct CHistoryOptions {
  // An undo and a redo name their pass by its sequence number.
  CHistoryKind kind = CHistoryKind::pass;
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

class CHistoryWriter : public CPassObserver {
 public:
  explicit CHistoryWriter(const CHistorySubject& subject, const CHistoryOptions& options = CHistoryOptions());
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

 private:
  // The writer's states: nothing recorded yet (no file: a pass that renames
  // nothing leaves none), open (m_file), and stopped or finished (m_stop,
  // or the file closed); a rename announced and not yet answered is
  // pending, and lost when its record could not be written.
  bool Open();
  bool WriteLine(const std::string& line);
  void Lost(CHistoryRefusal::Why why, const CString& oldPath, const CString& newPath);
  void RecordUnrecorded();
  bool NameOf(const CString& path, std::string& name) const;

  CHistoryOptions m_options;
  CHistoryRun m_ownRun;
  CHistoryRun* m_run;
  CString m_pathsDir;   // the folder as the pass's paths begin with it
  CHistoryPass m_head;  // the head's fields: the folder as its real absolute path, the texts
  CString m_historyDir;
  CRecordFile m_file;
  bool m_opened = false;
  bool m_pending = false;       // a rename was announced and is not made yet
  bool m_pendingLost = false;   // and its record could not be written
  int m_exceptions = 0;         // uncaught exceptions when the writer was made
  CHistoryRefusal::Why m_why = CHistoryRefusal::noFolder;  // why the history could not be written
  CString m_where;
  CHistoryStop m_stop = CHistoryStop::none;
  // DONE: the files the renames moved, and an undo's or redo's files found
  // where they go already.
  int Done() const { return m_moved.Files() + m_inPlace; }
  CFileTrail m_moved;
  int m_inPlace = 0;
  int m_failed = 0;
  int m_unrecorded = 0;
  int m_lost = 0;
};
