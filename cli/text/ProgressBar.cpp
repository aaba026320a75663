#include "ProgressBar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
// Below this the rate is no measure yet.
constexpr double kShortestMeasure = 0.05;

std::string Duration(double seconds) {
  const long total = std::lround(seconds);
  char text[32];
  if (total >= 3600) {
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
  }
  return text;
}

}  // namespace

std::string CProgressBar::Render(int done, int total, double seconds, int columns) {
  if (columns <= 0) columns = 80;
  // The line stays short of the last column, where a terminal would wrap.
  const size_t room = static_cast<size_t>(columns - 1);
  // More files than counted (the directory grew meanwhile) fill the bar.
  const int shown = std::min(done, total);
  const int percent = total > 0 ? static_cast<int>(static_cast<long long>(shown) * 100 / total) : 100;
  // At the end any time measured gives the rate.
  const bool measured = done > 0 && (seconds >= kShortestMeasure || (done >= total && seconds > 0));
  const double rate = measured ? done / seconds : 0;
  char percentText[16];
  std::snprintf(percentText, sizeof percentText, " %3d%%", percent);
  const std::string counts = std::to_string(done) + "/" + std::to_string(total);
  const std::string rateText = "  " + (measured ? std::to_string(std::lround(rate)) : std::string("--")) + " files/s";
  const std::string left =
      "  " + std::string(shown >= total ? "0:00" : measured ? Duration((total - shown) / rate) : "--:--") + " left";
  const std::string tail = percentText + rateText + left;
  const int width = static_cast<int>(room) - static_cast<int>(counts.size() + 3 + tail.size());
  if (width >= 5) {
    const int filled = total > 0 ? static_cast<int>(static_cast<long long>(width) * shown / total) : width;
    return counts + " [" + std::string(static_cast<size_t>(filled), '#') +
           std::string(static_cast<size_t>(width - filled), '.') + "]" + tail;
  }
  // Too narrow for the bar: the time left goes, then the rate.
  for (const std::string& line : {counts + tail, counts + percentText + rateText, counts + percentText}) {
    if (line.size() <= room) return line;
  }
  return (counts + percentText).substr(0, room);
}

CProgressBar::CProgressBar(COutput& output, int total, int columns, Clock::time_point start)
    : m_output(output), m_total(total), m_columns(columns), m_start(start), m_lastDraw(start) {}

void CProgressBar::Step(Clock::time_point now) {
  ++m_done;
  if (m_done == 1 || m_done >= m_total || now - m_lastDraw >= kRedrawInterval) Draw(now);
}

void CProgressBar::Draw(Clock::time_point now) {
  const double seconds = std::chrono::duration<double>(now - m_start).count();
  const std::string line = Render(m_done, m_total, seconds, m_columns);
  // A shorter line than the last one leaves no remains of it.
  const size_t pad = m_line.size() > line.size() ? m_line.size() - line.size() : 0;
  m_output.Write(OutStream::err, TextKind::utf8, "\r" + line + std::string(pad, ' '));
  m_line = line;
  m_lastDraw = now;
}

void CProgressBar::Hide() {
  if (m_line.empty() || m_finished) return;
  m_output.Write(OutStream::err, TextKind::utf8, "\r" + std::string(m_line.size(), ' ') + "\r");
}

void CProgressBar::Show() {
  if (m_line.empty() || m_finished) return;
  m_output.Write(OutStream::err, TextKind::utf8, "\r" + m_line);
}

void CProgressBar::Finish(Clock::time_point now) {
  if (m_finished) return;
  if (m_done > 0) {
    Draw(now);
    m_output.Write(OutStream::err, TextKind::utf8, "\n");
  }
  m_finished = true;
}
