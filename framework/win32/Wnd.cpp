/*
 * Ties a window to its object through a window property and puts AfxWndProc in place of the
 * window's own procedure. For each message AfxWndProc looks the object up, notes the message in
 * m_current and calls WindowProc, which tries the message map, then the application for commands,
 * then the earlier procedure. WM_NCDESTROY ends the tie, and so does destroying the object first.
 */
#include "Wnd.h"

#include "WinApp.h"

namespace {

// The window property that links a bound window to its object.
const char kObjectProperty[] = "Nomvane.CWnd";

}  // namespace

CWnd::~CWnd() {
  if (m_hWnd) Detach();
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
  return hwnd ? static_cast<CWnd*>(::GetPropA(hwnd, kObjectProperty)) : nullptr;
}

void CWnd::Attach(HWND hwnd) {
  // The handle and the property are set before the procedure is swapped, because AfxWndProc finds
  // the object only through the property.
  m_hWnd = hwnd;
  ::SetPropA(hwnd, kObjectProperty, this);
  m_pfnSuper = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
}

void CWnd::Detach() {
  if (::IsWindow(m_hWnd)) {
    // The old procedure goes back only while AfxWndProc is still the installed one. If other code
    // has subclassed the window since, writing m_pfnSuper here would cut that code out of the
    // chain.
    if (reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(m_hWnd, GWLP_WNDPROC)) == &AfxWndProc) {
      ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    }
    ::RemovePropA(m_hWnd, kObjectProperty);
  }
  m_hWnd = nullptr;
  m_pfnSuper = nullptr;
}

bool CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  HWND control = ::GetDlgItem(parent->m_hWnd, static_cast<int>(id));
  if (!control) return false;
  Attach(control);
  return true;
}

void CWnd::GetWindowText(CString& text) const {
  const int length = ::GetWindowTextLengthA(m_hWnd);
  std::string buffer(static_cast<size_t>(length) + 1, '\0');
  // The size passed counts the terminating null and the result does not: for "abc" the buffer
  // holds 4 and got is 3. The length asked for beforehand may exceed the real text, so got
  // decides.
  const int got = ::GetWindowTextA(m_hWnd, buffer.data(), length + 1);
  text = CString(buffer.data(), got > 0 ? got : 0);
}

void CWnd::CenterWindow(HWND over) const {
  RECT area;
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  RECT around = area;
  if (over && ::IsWindowVisible(over) && !::IsIconic(over)) ::GetWindowRect(over, &around);
  RECT rect;
  ::GetWindowRect(m_hWnd, &rect);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  int x = (around.left + around.right - width) / 2;
  int y = (around.top + around.bottom - height) / 2;
  // Right and bottom are limited first, left and top last, so a window larger than the work area
  // keeps its top left corner on it. With an area of 0 to 1920 and a width of 2000, x goes from
  // -40 to -80 and then to 0.
  if (x + width > area.right) x = area.right - width;
  if (y + height > area.bottom) y = area.bottom - height;
  if (x < area.left) x = area.left;
  if (y < area.top) y = area.top;
  ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (DispatchMessageMap(message, wParam, lParam, result)) return result;
  // Commands that the window does not handle go on to the application.
  if (message == WM_COMMAND && AfxGetApp() && AfxGetApp()->DispatchMessageMap(message, wParam, lParam, result)) {
    return result;
  }
  return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return m_pfnSuper ? ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam)
                    : ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() { return DefWindowProc(m_current.message, m_current.wParam, m_current.lParam); }

LRESULT CALLBACK AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
  if (!wnd) return ::DefWindowProcA(hwnd, message, wParam, lParam);

  // A handler can send its own window another message, which enters here again for the same
  // object. Keeping the outer message on the stack lets Default() still pass on the right one
  // afterwards.
  const CWnd::CurrentMessage outer = wnd->m_current;
  wnd->m_current = {message, wParam, lParam};
  LRESULT result = 0;
  try {
    result = wnd->WindowProc(message, wParam, lParam);
  } catch (const CFileException& e) {
    // The one place where the program's exceptions are caught.
    CWinApp* app = AfxGetApp();
    if (app) {
      result = app->ProcessWndProcException(e, message);
    } else {
      ::MessageBoxA(nullptr, e.GetErrorMessage(), "", MB_OK | MB_ICONERROR);
    }
  }
  wnd->m_current = outer;

  if (message == WM_NCDESTROY) {
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == wnd) app->m_pMainWnd = nullptr;
    // Detaching comes before PostNcDestroy, and wnd is not touched after it, so an override may
    // delete the object; its destructor then finds m_hWnd null.
    wnd->Detach();
    wnd->PostNcDestroy();
  }
  return result;
}
