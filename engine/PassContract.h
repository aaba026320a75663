// The directory pass's whole contract with whoever runs it: what it asks of
// the disk (CPassMedium), what it tells while it runs (CPassObserver) and
// how it ended (PassOutcome). CRenameJob::RunOver takes one medium and one
// observer; each front end wires its own: the window the disk, the history
// and its progress relay; the command line the disk or the dry run's
// simulation, the history and its listing.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "CString.h"
#include "File.h"
#include "FileFind.h"

class CHeldFolder;

// How a pass ended when it returned. A file error (a refused rename or
// removal) does not return: it raises CFileException and leaves the pass at
// once, so that the window's framework reports it by its kind's text, as it
// reports any file error of a command.
enum class PassOutcome {
  done,                // the listing was walked to its end, or there was none
  journalUnplaceable,  // the journal cannot be placed: nothing was listed
  busy,                // another running copy's pass holds the journal
  stopped,             // the observer asked it to stop (Ctrl-C): the files before stay renamed
};

// A new name as the probe finds it.
enum class ProbeResult {
  free,          // an empty file could be created under it, and is gone again
  taken,         // an entry, file or directory, is there
  notCreatable,  // no file can be created under it
  // Windows: the file's own name holds a character that the system's code
  // page cannot write, so no rename can reach the file; it keeps its name.
  nameOutsideCodePage,
  // A pattern's replacement (the command line's --regex) made a new name
  // that holds a path separator: it would name a file in another folder,
  // so it is no new name of this one, and nothing is tried under it.
  nameHoldsSeparator,
};

// Which of a folder's target files a pass takes, for a front end whose user
// chooses (the command line's --include, --exclude and --hidden). The
// window gives none: its pass takes exactly the target files.
class CPassFilter {
 public:
  virtual ~CPassFilter() = default;
  // Whether hidden files take part too.
  virtual bool TakesHidden() const { return false; }
  // Whether folders take part too, as entries of their folder's batch
  // (the command line's --dirs); "." and ".." never do.
  virtual bool TakesFolders() const { return false; }
  // Whether the file `name` (a target file, or a hidden one when hidden
  // files take part) takes part in the pass.
  virtual bool TakesPart(const CString& name) const = 0;
};

// The only way of a pass, a dry run, an undo or a redo to the disk: the
// folder, its listing, the journal, the probe of a new name, the rename and
// the state of a file. The real pass works on the disk (CDiskMedium); a dry
// run answers the same calls from a simulation (CDryRunMedium), so that it
// walks exactly the pass's own steps and cannot drift from it.
//
// Paths are as the pass builds them: the folder as opened, a separator and
// a name. A medium reaches them through the folder it opened, never by
// resolving the folder's name again (CHeldFolder).
class CPassMedium {
 public:
  virtual ~CPassMedium() = default;

  enum class Start {
    started,      // the journal (the folder) is the pass's own now
    unplaceable,  // it cannot be opened (the folder's lock has no place)
    busy,         // another running copy's pass holds it
  };
  // The first step: the folder whose files are renamed is resolved once
  // and held until the medium goes, and its lock (CFolderLock) taken by
  // what is held, so that passes, dry runs and undos over one folder never
  // interleave, whichever copy of the program runs them and whatever its
  // temporary directory. A folder that is not there has nothing to keep
  // apart: started, and the listing finds nothing.
  virtual Start OpenFolder(const CString& dir) = 0;
  // The folder that OpenFolder then takes is the one `held` holds (a
  // recursive run's folder, reached from DIR without following a link), a
  // second hold of it, never its path resolved anew; `held` outlives the
  // pass. Null: the path is resolved.
  void HoldAs(const CHeldFolder* held) { m_heldAs = held; }
  // Every entry of the opened folder ("." and ".." among them), as the
  // platform lists "DIR\*.*"; null when there is none.
  virtual std::unique_ptr<FindSource> List(FindEntry& first) = 0;
  // The pass's start with the journal's path: the journal can be opened
  // (created empty when missing) and an old one is removed. A removal that
  // fails raises CFileException.
  virtual Start StartJournal(const CString& journal) = 0;
  // Whether the journal lists `fullPath` now, as reading it from its start
  // would answer, or the pass appended it and could not write it.
  virtual bool JournalContains(const CString& fullPath) = 0;
  virtual void JournalAppend(const CString& fullPath) = 0;
  // The pass's end: the journal is removed when it exists.
  virtual void FinishJournal() = 0;

  // A probe file that cannot be removed raises CFileException.
  virtual ProbeResult ProbeTarget(const CString& path) = 0;
  // Raises CFileException when the file system refuses; never replaces.
  virtual void Rename(const CString& oldPath, const CString& newPath) = 0;
  // The rename of a file whose new name is free: free, and the file bears
  // the new name; otherwise what the probe tells, and nothing is renamed. A
  // rename that the system refuses under a free name raises as Rename does.
  // This is the probe and then the rename; the disk tries the rename first.
  virtual ProbeResult RenameIfFree(const CString& oldPath, const CString& newPath) {
    const ProbeResult probe = ProbeTarget(newPath);
    if (probe == ProbeResult::free) Rename(oldPath, newPath);
    return probe;
  }
  // The state of the entry under the path, which tells an undo whether it
  // is still the file a pass renamed; false when there is none. A dry run
  // answers for the names its simulated renames took and freed.
  virtual bool FileState(const CString& path, CFileState& state) = 0;
  // True when both paths name the same existing file (the pass's journal,
  // listed in its own folder; the entry under a new name that differs in
  // letter case alone).
  virtual bool IsSameFile(const CString& a, const CString& b) = 0;
  // The first `most` bytes of the file under the path (all of it when it is
  // shorter), for what a replacement reads of a file before the plan
  // renames anything (a photo's EXIF date): opened for reading alone and
  // never written. Only a regular file on a disk is read: a symbolic link
  // (not followed), a pipe or a device gives no bytes and true. False, with
  // the system's error code, when the file cannot be opened or read.
  virtual bool ReadStart(const CString& path, size_t most, std::string& bytes, long& error) = 0;

 protected:
  const CHeldFolder* m_heldAs = nullptr;
};

// A medium in front of another: every call goes on to the inner one, and
// a medium that changes some of them overrides those alone.
class CForwardingMedium : public CPassMedium {
 public:
  explicit CForwardingMedium(CPassMedium& inner) : m_inner(inner) {}

  Start OpenFolder(const CString& dir) override {
    m_inner.HoldAs(m_heldAs);
    return m_inner.OpenFolder(dir);
  }
  std::unique_ptr<FindSource> List(FindEntry& first) override { return m_inner.List(first); }
  Start StartJournal(const CString& journal) override { return m_inner.StartJournal(journal); }
  bool JournalContains(const CString& fullPath) override { return m_inner.JournalContains(fullPath); }
  void JournalAppend(const CString& fullPath) override { m_inner.JournalAppend(fullPath); }
  void FinishJournal() override { m_inner.FinishJournal(); }
  ProbeResult ProbeTarget(const CString& path) override { return m_inner.ProbeTarget(path); }
  void Rename(const CString& oldPath, const CString& newPath) override { m_inner.Rename(oldPath, newPath); }
  ProbeResult RenameIfFree(const CString& oldPath, const CString& newPath) override {
    return m_inner.RenameIfFree(oldPath, newPath);
  }
  bool FileState(const CString& path, CFileState& state) override { return m_inner.FileState(path, state); }
  bool IsSameFile(const CString& a, const CString& b) override { return m_inner.IsSameFile(a, b); }
  bool ReadStart(const CString& path, size_t most, std::string& bytes, long& error) override {
    return m_inner.ReadStart(path, most, bytes, error);
  }

 protected:
  CPassMedium& Inner() { return m_inner; }

 private:
  CPassMedium& m_inner;
};

// What a front end hears of a running pass. Every hook does nothing unless
// a listener asks for it: the pass itself never knows which front end runs
// it, and shows nothing; the front end shows the outcome its own way.
class CPassObserver {
 public:
  virtual ~CPassObserver() = default;

  // A target file is examined anew (it was not in the journal): the
  // progress step. Called before the one-message pump.
  virtual void OnExamined() {}
  // The file's rename is about to be tried. When its new name proves taken
  // or uncreatable, OnFailed follows instead of OnRenamed.
  virtual void OnRenaming(const CString& /*oldPath*/, const CString& /*newPath*/) {}
  // The rename is made and counted.
  virtual void OnRenamed(const CString& /*oldPath*/, const CString& /*newPath*/) {}
  // The new name was taken or no file can have it; counted as failed.
  virtual void OnFailed(const CString& /*oldPath*/, const CString& /*newPath*/, ProbeResult /*why*/) {}
  // Asked before each file: whether the front end wants the pass to stop
  // there (the command line's Ctrl-C). The rename before has been made and
  // told; the pass then ends as at the end of its listing. A flag read, so
  // that it costs no call per file.
  virtual bool Stopping() const { return false; }
};

// A pass's events told to two listeners, `first` before `second`: with the
// history first, a rename is recorded before anything else hears of it.
class CObserverPair : public CPassObserver {
 public:
  CObserverPair(CPassObserver& first, CPassObserver& second) : m_first(first), m_second(second) {}
  void OnExamined() override {
    m_first.OnExamined();
    m_second.OnExamined();
  }
  void OnRenaming(const CString& oldPath, const CString& newPath) override {
    m_first.OnRenaming(oldPath, newPath);
    m_second.OnRenaming(oldPath, newPath);
  }
  void OnRenamed(const CString& oldPath, const CString& newPath) override {
    m_first.OnRenamed(oldPath, newPath);
    m_second.OnRenamed(oldPath, newPath);
  }
  void OnFailed(const CString& oldPath, const CString& newPath, ProbeResult why) override {
    m_first.OnFailed(oldPath, newPath, why);
    m_second.OnFailed(oldPath, newPath, why);
  }
  bool Stopping() const override { return m_first.Stopping() || m_second.Stopping(); }

 private:
  CPassObserver& m_first;
  CPassObserver& m_second;
};
