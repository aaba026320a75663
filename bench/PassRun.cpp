// nv_pass_run DIR SEARCH REPLACEMENT [--all] [--no-history]: one pass of the
// engine over a folder, as a whole process, so that bench/run.sh can time
// Nomvane beside other renamers, with its rename history (as the window
// runs it) or without. It prints the two counts ("renamed N failed M").
//
// Engine and framework only, no window: on Windows the pass's progress
// step finds no main window and is dropped, and the one-message pump finds
// no message, exactly as for any engine user without a window.

#include <cstdio>
#include <cstring>

#include "File.h"
#include "FileException.h"
#include "DiskMedium.h"
#include "history/Writer.h"
#include "RenameJob.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: nv_pass_run DIR SEARCH REPLACEMENT [--all] [--no-history]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Usage();
  bool all = false, history = true;
  for (int i = 4; i < argc; ++i) {
    if (std::strcmp(argv[i], "--all") == 0) {
      all = true;
    } else if (std::strcmp(argv[i], "--no-history") == 0) {
      history = false;
    } else {
      return Usage();
    }
  }
  // The pass itself says nothing about a folder it cannot list.
  if (!CFile::GetStatus(argv[1])) {
    std::fprintf(stderr, "nv_pass_run: no such folder: %s\n", argv[1]);
    return 2;
  }

  CRenameJob job;
  job.SetUp(argv[1], argv[2], argv[3], 0, all ? 1 : 0);
  int status = 0;
  // A refused rename or removal ends the pass, as in the window; here the
  // process reports it, with the counts reached so far.
  try {
    CDiskMedium disk;
    if (history) {
      CHistoryWriter record(CHistorySubject{job.m_strDir, job.m_strSearch, job.m_strReplace, job.m_bReplaceAll != 0});
      job.RunOver(disk, record);
      record.Finish();
    } else {
      CPassObserver none;
      job.RunOver(disk, none);
    }
  } catch (const CFileException& e) {
    std::fprintf(stderr, "nv_pass_run: %s\n", e.GetErrorMessage().GetString());
    status = 1;
  }
  int32_t renamed = 0, failed = 0;
  job.GetCounts(&renamed, &failed);
  std::printf("renamed %d failed %d\n", static_cast<int>(renamed), static_cast<int>(failed));
  return status;
}
