// A pass's surroundings in a test: one directory of the test's own that
// holds the folder the pass renames in and the temporary directory that
// holds the journal, so that the one check (FolderInvariant) watches
// everything the pass could touch besides the folder: the folder's parent
// and the temporary directory, the journal aside.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MetAgainMedium.h"
#include "DiskMedium.h"
#include "FileException.h"
#include "FileFind.h"
#include "FolderInvariant.h"
#include "Journal.h"
#include "CodePageForTests.h"
#include "WindowTexts.h"
#include "PassContract.h"
#include "RenameJob.h"
#include "TestDir.h"

constexpr bool kWindows = kWindowsBuild;
// No file exception left the pass.
constexpr int kNoError = -1;

class PassArea {
 public:
  explicit PassArea(const std::string& folderName = "folder")
      : folder(root / folderName), temp(root / "temp"), journal(temp + kPathSeparator + kJournalName) {
    OverrideCodePageForTests(932);
    MakeDirectory(folder);
    MakeDirectory(temp);
    SetTempDirectory(temp);
  }
  ~PassArea() = default;
  PassArea(const PassArea&) = delete;
  PassArea& operator=(const PassArea&) = delete;

  // Points the temporary directory, and so the journal, elsewhere.
  void PointTemp(const std::string& dir) {
    temp = dir;
    journal = temp + kPathSeparator + kJournalName;
    SetTempDirectory(temp);
  }
  // Files in the folder, each holding its own name.
  void MakeFiles(const std::vector<std::string>& names) const {
    for (const std::string& name : names) MakeFile(folder + kPathSeparator + name, name);
  }
  // The check, recorded now.
  std::unique_ptr<FolderInvariant> Record() const {
    return std::make_unique<FolderInvariant>(folder, std::vector<std::string>{root.path()},
                                             std::vector<std::string>{journal});
  }
  // A full path's name inside the folder.
  std::string NameOf(const std::string& path) const { return path.substr(folder.size() + 1); }

  TempDirectoryRestored restored;
  TestDir root;
  std::string folder;
  std::string temp;
  std::string journal;  // as the listing builds it: one separator
};

// What one pass gave: its counts, how it ended, and the kind of the file
// exception that ended it, if one did.
struct PassResult {
  int32_t renamed = 0;
  int32_t failed = 0;
  PassOutcome outcome = PassOutcome::done;
  int error = kNoError;
};

// Runs the set-up job on the disk, through `observer` when one is given.
inline PassResult RunPass(CRenameJob& job, CPassObserver* observer = nullptr) {
  PassResult result;
  CPassObserver quiet;
  try {
    COwnMetAgainMedium<CDiskMedium> disk;
    result.outcome = job.RunOver(disk, observer ? *observer : quiet);
  } catch (const CFileException& e) {
    result.error = e.m_cause;
  }
  job.GetCounts(&result.renamed, &result.failed);
  return result;
}

// The caption of the box that the window shows for how the pass ended, or
// "" for none.
inline std::string BoxCaption(const PassResult& result) {
  switch (result.outcome) {
    case PassOutcome::journalUnplaceable:
      return kJournalRefusal.caption;
    case PassOutcome::busy:
      return kBusyRefusal.caption;
    case PassOutcome::done:
    case PassOutcome::stopped:  // the window's pass is never asked to stop
      break;
  }
  return "";
}
