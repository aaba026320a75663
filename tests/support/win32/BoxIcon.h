#pragma once

#include <windows.h>

// The icon of a message box of this process, told by the system icon its
// icon static (0x440) shows: MB_ICONERROR, MB_ICONWARNING,
// MB_ICONINFORMATION or MB_ICONQUESTION; 0 for none, -1 for another.
inline int MessageBoxIconKind(HWND box) {
  const HICON icon = reinterpret_cast<HICON>(SendDlgItemMessageA(box, 0x440, STM_GETICON, 0, 0));
  if (!icon) return 0;
  if (icon == LoadIconA(nullptr, IDI_ERROR)) return MB_ICONERROR;
  if (icon == LoadIconA(nullptr, IDI_WARNING)) return MB_ICONWARNING;
  if (icon == LoadIconA(nullptr, IDI_INFORMATION)) return MB_ICONINFORMATION;
  if (icon == LoadIconA(nullptr, IDI_QUESTION)) return MB_ICONQUESTION;
  return -1;
}
