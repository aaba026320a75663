// A window of the program, bound to its platform window. Every message of a
// bound window passes through WindowProc, the per-window message hook, and
// from there through the message map before the window's own handling.
#pragma once

#include <windows.h>

#include "CString.h"
#include "CmdTarget.h"

class CWnd : public CCmdTarget {
 public:
  CWnd() = default;
  ~CWnd() override;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  HWND GetSafeHwnd() const { return m_hWnd; }

  // Binds this object to the dialog's control `id`: its messages then reach
  // WindowProc before the control's own window procedure.
  bool SubclassDlgItem(UINT id, CWnd* parent);

  // Thin wrappers over the window system.
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
  }
  BOOL EnableWindow(BOOL enable = TRUE) const { return ::EnableWindow(m_hWnd, enable); }
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
  void SetWindowText(const char* text) const { ::SetWindowTextA(m_hWnd, text); }
  void GetWindowText(CString& text) const;
  HWND SetFocus() const { return ::SetFocus(m_hWnd); }
  BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
  void GetClientRect(RECT* rect) const { ::GetClientRect(m_hWnd, rect); }
  HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
  HMENU GetSystemMenu(BOOL revert) const { return ::GetSystemMenu(m_hWnd, revert); }
  HICON SetIcon(HICON icon, BOOL big) const {
    return reinterpret_cast<HICON>(SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
  }

  // Centres the window over `over`, or over the work area of the screen
  // when there is none (or it is hidden or minimized), kept inside the
  // work area.
  void CenterWindow(HWND over) const;

  // The object bound to a window, or none.
  static CWnd* FromHandlePermanent(HWND hwnd);

  HWND m_hWnd = nullptr;

 protected:
  // The per-window message hook: the message map first, then the window's
  // own handling (DefWindowProc).
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // The window's own handling of a message: the procedure it had before it
  // was bound.
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // The window's own handling of the message now being handled.
  LRESULT Default();

  // Binds this object to an existing window and routes its messages here.
  void Attach(HWND hwnd);
  // Called after the last message of the window (WM_NCDESTROY).
  virtual void PostNcDestroy() {}

 private:
  friend LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
  void Detach();

  WNDPROC m_pfnSuper = nullptr;
  struct CurrentMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  } m_current = {};
};

// The window procedure of every bound window: the framework's wrapper that
// hands the framework's exceptions to the application's exception hook.
LRESULT CALLBACK AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
