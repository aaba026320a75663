// The standard controls and the paint context, as thin wrappers.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "Wnd.h"

// The check state lives in the control, not in this object: both methods send it a message, so the
// window must exist.
class CButton : public CWnd {
 public:
  int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
  void SetCheck(int check) const { SendMessage(BM_SETCHECK, static_cast<WPARAM>(check)); }
};

class CEdit : public CWnd {
 public:
  // A start of 0 with an end of -1 selects the whole text; a start of -1 removes the selection.
  void SetSel(int start, int end) const { SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end); }
};

class CProgressCtrl : public CWnd {
 public:
  void SetRange32(int lower, int upper) const { SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(lower), upper); }
  int SetStep(int step) const { return static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(step))); }
  // Returns the position before the change, as StepIt does; SetStep likewise returns the former
  // step.
  int SetPos(int pos) const { return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(pos))); }
  int GetPos() const { return static_cast<int>(SendMessage(PBM_GETPOS)); }
  int StepIt() const { return static_cast<int>(SendMessage(PBM_STEPIT)); }
};

// Begins painting a window when built and ends it when destroyed.
class CPaintDC {
 public:
  // BeginPaint also validates the update region; without it Windows would keep sending WM_PAINT.
  explicit CPaintDC(CWnd* wnd) : m_hWnd(wnd->m_hWnd) { m_hDC = ::BeginPaint(m_hWnd, &m_ps); }
  ~CPaintDC() { ::EndPaint(m_hWnd, &m_ps); }
  CPaintDC(const CPaintDC&) = delete;
  CPaintDC& operator=(const CPaintDC&) = delete;

  HDC GetSafeHdc() const { return m_hDC; }

  HDC m_hDC;
  PAINTSTRUCT m_ps;

 private:
  HWND m_hWnd;
};
