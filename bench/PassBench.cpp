// The pass over folders of growing size: every file renamed once, and the
// journal read back for every file examined. The work grows with the
// number of files times the number renamed so far.

#include <benchmark/benchmark.h>

#include <string>

#include "DiskMedium.h"
#include "history/Writer.h"
#include "RenameJob.h"
#include "TestDir.h"

namespace {

void BM_PassRenamesEveryFile(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    TestDir dir;
    TestDir temp;
    SetTempDirectory(temp.path());
    for (int i = 0; i < files; ++i) MakeFile(dir / ("IMG_" + std::to_string(i) + ".jpg"));
    state.ResumeTiming();

    CRenameJob job;
    job.SetUp(dir.path(), "IMG", "photo", 0, 1);
    // As the window runs it: on the disk, recorded in the history.
    CDiskMedium disk;
    CHistoryWriter history(CHistorySubject{job.m_strDir, job.m_strSearch, job.m_strReplace, job.m_bReplaceAll != 0});
    job.RunOver(disk, history);
    history.Finish();
    int32_t renamed = 0, failed = 0;
    job.GetCounts(&renamed, &failed);
    if (renamed != files) state.SkipWithError("not every file was renamed");
  }
  state.SetItemsProcessed(state.iterations() * files);
}
BENCHMARK(BM_PassRenamesEveryFile)->Arg(100)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
