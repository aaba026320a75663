// The progress bar on a terminal: files examined of files counted, the rate
// and the time left, redrawn in place on its own line of standard error.
#pragma once

#include <chrono>
#include <string>

#include "Output.h"

class CProgressBar {
 public:
  using Clock = std::chrono::steady_clock;

  CProgressBar(COutput& output, int total, int columns, Clock::time_point start);

  // One file examined. Redrawn at most every tenth of a second, and for
  // the first and the last file.
  void Step(Clock::time_point now);
  // Clears the bar's line before other text goes to the terminal, and draws
  // the bar again after it.
  void Hide();
  void Show();
  // The last state stays on its line, and the line ends.
  void Finish(Clock::time_point now);

  // The bar's line for `done` of `total` files after `seconds`, in fewer
  // than `columns` columns (80 when 0).
  static std::string Render(int done, int total, double seconds, int columns);

 private:
  void Draw(Clock::time_point now);

  COutput& m_output;
  const int m_total;
  const int m_columns;
  const Clock::time_point m_start;
  Clock::time_point m_lastDraw;
  int m_done = 0;
  std::string m_line;  // as last drawn; empty while nothing is shown
  bool m_finished = false;
};
