#include <windows.h>

#include <algorithm>

#include "BoxCatcher.h"
#include "BoxIcon.h"

namespace {

// The hook procedure has no context of its own: one catcher per thread.
thread_local BoxCatcher* t_catcher = nullptr;
thread_local HHOOK t_hook = nullptr;
thread_local std::vector<CaughtBox>* t_boxes = nullptr;
thread_local HWND t_main = nullptr;
// A box is activated again whenever another window took the focus meanwhile.
thread_local std::vector<HWND>* t_seen = nullptr;

std::string TextOf(HWND window) {
  char buffer[4096] = "";
  GetWindowTextA(window, buffer, sizeof buffer);
  return buffer;
}

LRESULT CALLBACK CbtProc(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE && wParam != 0) {
    HWND box = reinterpret_cast<HWND>(wParam);
    char className[64] = "";
    GetClassNameA(box, className, sizeof className);
    // Only message boxes: they hold the text static 0xFFFF and the icon
    // static 0x440.
    // Wine also reports other threads' boxes that take the activation.
    const bool ours = GetWindowThreadProcessId(box, nullptr) == GetCurrentThreadId();
    const bool seen = std::find(t_seen->begin(), t_seen->end(), box) != t_seen->end();
    if (ours && !seen && std::string(className) == "#32770" && GetDlgItem(box, 0xFFFF) &&
        GetDlgItem(box, 0x440)) {
      t_seen->push_back(box);
      CaughtBox caught;
      caught.caption = TextOf(box);
      caught.text = TextOf(GetDlgItem(box, 0xFFFF));
      caught.icon = MessageBoxIconKind(box);
      caught.owner = GetWindow(box, GW_OWNER);
      caught.ownerIsMain = caught.owner != nullptr && caught.owner == t_main;
      t_boxes->push_back(caught);
      if (t_catcher->onBox) t_catcher->onBox(t_catcher->onBoxContext, caught);
      PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
  }
  return CallNextHookEx(t_hook, code, wParam, lParam);
}

}  // namespace

BoxCatcher::BoxCatcher(void* mainWindow) {
  t_catcher = this;
  t_boxes = &m_boxes;
  t_seen = new std::vector<HWND>;
  t_main = static_cast<HWND>(mainWindow);
  t_hook = SetWindowsHookExA(WH_CBT, CbtProc, nullptr, GetCurrentThreadId());
}

BoxCatcher::~BoxCatcher() {
  UnhookWindowsHookEx(t_hook);
  t_hook = nullptr;
  t_catcher = nullptr;
  t_boxes = nullptr;
  delete t_seen;
  t_seen = nullptr;
}

std::vector<CaughtBox> BoxCatcher::boxes() { return m_boxes; }
