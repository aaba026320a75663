// Catches the message boxes that the code under test shows on this thread
// and answers each with OK: the real boxes, through a CBT hook (Windows
// only; nothing of the POSIX build shows a box).
#pragma once

#include <string>
#include <vector>

struct CaughtBox {
  std::string caption;
  std::string text;
  int icon = 0;    // MB_ICONERROR, MB_ICONWARNING, MB_ICONINFORMATION; 0 unknown
  void* owner = nullptr;
  bool ownerIsMain = false;  // Windows: the owner is the given main window
};

class BoxCatcher {
 public:
  // `mainWindow`: the window that owned boxes should name (Windows only).
  explicit BoxCatcher(void* mainWindow = nullptr);
  ~BoxCatcher();
  BoxCatcher(const BoxCatcher&) = delete;
  BoxCatcher& operator=(const BoxCatcher&) = delete;

  // The boxes caught so far, in order.
  std::vector<CaughtBox> boxes();

  // Called for every box when it is caught, before it is answered; a test
  // reads the window's state while the box is open here.
  void (*onBox)(void* context, const CaughtBox& box) = nullptr;
  void* onBoxContext = nullptr;

 private:
  std::vector<CaughtBox> m_boxes;
};
