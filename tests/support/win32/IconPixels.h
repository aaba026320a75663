// Icons as the screen shows them: 32 x 32 pixels read from a device
// context, compared with an icon drawn on a background of one colour.
#pragma once

#include <windows.h>

#include <algorithm>
#include <vector>

constexpr int kIconPixels = 32;

// Draws into a 32 x 32 bitmap of this process and returns its pixels.
template <class Draw>
std::vector<DWORD> BitmapPixels(Draw draw) {
  std::vector<DWORD> pixels(kIconPixels * kIconPixels);
  BITMAPINFO info = {};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), kIconPixels, -kIconPixels, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  draw(memory, static_cast<DWORD*>(bits));
  GdiFlush();
  std::copy_n(static_cast<DWORD*>(bits), pixels.size(), pixels.begin());
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

// The pixels of `source` from the point `at` on.
inline std::vector<DWORD> PixelsAt(HDC source, POINT at) {
  return BitmapPixels([&](HDC memory, DWORD*) {
    BitBlt(memory, 0, 0, kIconPixels, kIconPixels, source, at.x, at.y, SRCCOPY);
  });
}

// `icon` drawn at its size on `background`.
inline std::vector<DWORD> IconPixels(HICON icon, DWORD background) {
  return BitmapPixels([&](HDC memory, DWORD* bits) {
    std::fill_n(bits, kIconPixels * kIconPixels, background);
    DrawIconEx(memory, 0, 0, icon, kIconPixels, kIconPixels, 0, nullptr, DI_NORMAL);
  });
}
