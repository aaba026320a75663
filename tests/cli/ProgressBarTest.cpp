// The progress bar's line: files examined of files counted, the rate and
// the time left, fitted to the terminal's width.

#include <gtest/gtest.h>

#include <string>

#include "ProgressBar.h"

namespace {

// Feeds fixed counts, seconds and widths to CProgressBar::Render and compares the whole line. With
// 5 of 10 done in 1 second, the rate is 5 files/s and the 5 files left take 0:01. As the width
// shrinks, first the bar goes, then the time left.
TEST(ProgressBarTest, LineShowsCountsRateAndTimeLeft) {
  struct Row {
    const char* name;
    int done, total;
    double seconds;
    int columns;
    std::string expected;
  } rows[] = {
      {"nothing measured yet", 0, 10, 0, 60, "0/10 [.......................]   0%  -- files/s  --:-- left"},
      {"half way", 5, 10, 1.0, 60, "5/10 [############.............]  50%  5 files/s  0:01 left"},
      {"at the end, however fast", 10, 10, 0.001, 60, "10/10 [####################] 100%  10000 files/s  0:00 left"},
      {"more files than counted", 12, 10, 2, 60, "12/10 [########################] 100%  6 files/s  0:00 left"},
      {"hours left", 1, 7200, 1, 60, "1/7200 [....................]   0%  1 files/s  1:59:59 left"},
      {"too narrow for a bar", 5, 10, 1.0, 36, "5/10  50%  5 files/s  0:01 left"},
      {"too narrow for the time left", 5, 10, 1.0, 30, "5/10  50%  5 files/s"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string line = CProgressBar::Render(row.done, row.total, row.seconds, row.columns);
    EXPECT_EQ(row.expected, line);
    // At 60 columns the bar takes up the slack: these lines come to 59 characters, whatever the
    // length of their numbers.
    EXPECT_LT(line.size(), static_cast<size_t>(row.columns)) << "short of the last column";
  }
}

}  // namespace
