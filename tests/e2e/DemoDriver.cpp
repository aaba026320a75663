// Drives one pass of the shipped program for the demo: fills the window,
// and at the two moments worth a picture (the filled window, the result
// box) writes the window's screen rectangle to a file and waits until the
// caller has taken its screenshot.
//
// Usage: nv_demo_driver <nomvane.exe> <folder> <handshake directory>

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "NomvaneProcess.h"
#include "resource.h"

namespace {

bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Hands the rectangle of `window` to the caller as "<name>.rect" and waits
// for "<name>.done".
bool Picture(const std::string& handshake, const char* name, HWND window) {
  RECT rect;
  GetWindowRect(window, &rect);
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
  {
    std::ofstream out(handshake + "\\" + name + ".tmp");
    out << rect.right - rect.left << "x" << rect.bottom - rect.top << "+" << rect.left << "+" << rect.top << "\n";
  }
  MoveFileA((handshake + "\\" + name + ".tmp").c_str(), (handshake + "\\" + name + ".rect").c_str());
  return WaitFor([&] { return FileExists(handshake + "\\" + name + ".done"); }, 60000);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: nv_demo_driver <nomvane.exe> <folder> <handshake directory>\n");
    return 2;
  }
  const std::string exe = argv[1], folder = argv[2], handshake = argv[3];
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);

  NomvaneProcess program(exe, temp);
  if (!program.window()) {
    std::fprintf(stderr, "nomvane.exe did not open its window\n");
    return 1;
  }
  program.SetText(IDC_EDIT_DIR, folder);
  program.SetText(IDC_EDIT_SEARCH, "IMG");
  program.SetText(IDC_EDIT_REPLACE, "写真");
  program.Click(IDC_RADIO_REPLACEALL);
  WaitFor([&] { return program.Checked(IDC_RADIO_REPLACEALL); });
  if (!Picture(handshake, "main", program.window())) return 1;

  program.Click(IDOK);
  const ProgramBox box = program.WaitForBox();
  if (!box.hwnd) {
    std::fprintf(stderr, "no result box\n");
    return 1;
  }
  std::printf("%s\n%s\n", box.caption.c_str(), box.text.c_str());
  if (!Picture(handshake, "result", box.hwnd)) return 1;
  program.Answer(box);
  return program.CloseAndWait() ? 0 : 1;
}
