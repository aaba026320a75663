#include <gtest/gtest.h>

#include "BoxCatcher.h"

// The POSIX build shows its one box, the journal error, as a line
// "caption: text" on standard error; no box has an owner there.
BoxCatcher::BoxCatcher(void*) { testing::internal::CaptureStderr(); }

BoxCatcher::~BoxCatcher() { testing::internal::GetCapturedStderr(); }

std::vector<CaughtBox> BoxCatcher::boxes() {
  const std::string err = testing::internal::GetCapturedStderr();
  size_t pos = 0;
  while (pos < err.size()) {
    const size_t colon = err.find(": ", pos);
    if (colon == std::string::npos) break;
    // The text may hold line feeds; the next box would begin a new line
    // with its caption, and the pass shows at most one.
    CaughtBox box;
    box.caption = err.substr(pos, colon - pos);
    std::string text = err.substr(colon + 2);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    box.text = text;
    m_boxes.push_back(box);
    break;
  }
  testing::internal::CaptureStderr();
  return m_boxes;
}
