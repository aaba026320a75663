/*
 * Starts a program and works its windows from outside through window messages and window
 * enumeration. The constructor finds the main window, and the control methods address its children
 * by id. Boxes and dialogs are found by polling the top-level windows with WaitFor, and the polls
 * that look for windows also end once the process has exited. Close records each dialog in m_seen,
 * which WaitForBox consults so that an answered box isn't reported twice.
 */
#include "NomvaneProcess.h"

#include <algorithm>
#include <vector>

#include "IconPixels.h"

namespace {

// Sends WM_GETTEXT itself because GetWindowText can't read a control in another process. A hung
// window or a timeout leaves the buffer empty, and longer text is cut: 5000 characters come back
// as 4095.
std::string TextOf(HWND window) {
  char buffer[4096] = "";
  SendMessageTimeoutA(window, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 5000,
                      nullptr);
  return buffer;
}

struct Search {
  DWORD processId;
  HWND exclude;
  bool wantMain;
  HWND found;
};

// EnumWindows callback: TRUE goes on to the next window, FALSE stops at the first match.
BOOL CALLBACK FindProgramWindow(HWND hwnd, LPARAM lParam) {
  Search* search = reinterpret_cast<Search*>(lParam);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  // Tested before TextOf, so windows of other processes are never sent a message that could block
  // for five seconds.
  if (pid != search->processId || hwnd == search->exclude || !IsWindowVisible(hwnd)) return TRUE;
  char className[64] = "";
  GetClassNameA(hwnd, className, sizeof className);
  if (std::string(className) != "#32770") return TRUE;
  // The caption alone doesn't decide: a box captioned kMainCaption but owned by the main window
  // gives isMain false, so a search with wantMain false still takes it.
  const bool isMain = TextOf(hwnd) == kMainCaption && GetWindow(hwnd, GW_OWNER) == nullptr;
  if (isMain != search->wantMain) return TRUE;
  search->found = hwnd;
  return FALSE;
}

// Borrows the caller's caption string, which must outlive the enumeration.
struct DialogSearch {
  DWORD processId;
  const std::string* caption;
  HWND found;
};

BOOL CALLBACK FindDialogByCaption(HWND hwnd, LPARAM lParam) {
  auto* search = reinterpret_cast<DialogSearch*>(lParam);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  char className[64] = "";
  GetClassNameA(hwnd, className, sizeof className);
  if (pid != search->processId || !IsWindowVisible(hwnd) || std::string(className) != "#32770" ||
      TextOf(hwnd) != *search->caption) {
    return TRUE;
  }
  search->found = hwnd;
  return FALSE;
}

std::vector<DWORD> ScreenPixels(POINT at) {
  HDC screen = GetDC(nullptr);
  std::vector<DWORD> pixels = PixelsAt(screen, at);
  ReleaseDC(nullptr, screen);
  return pixels;
}

// The kind of a box's icon. Icon handles mean nothing in another process,
// so the icon is told by what the box shows: the screen under its icon
// static, compared with each system icon drawn on the same background,
// once the box has painted it.
int IconOf(HWND box) {
  HWND iconStatic = GetDlgItem(box, 0x440);
  if (!iconStatic || !IsWindowVisible(iconStatic)) return 0;
  const struct {
    LPCSTR id;
    int kind;
  } kinds[] = {{IDI_ERROR, MB_ICONERROR}, {IDI_WARNING, MB_ICONWARNING}, {IDI_INFORMATION, MB_ICONINFORMATION}};
  int found = -1;
  WaitFor(
      [&] {
        POINT at = {0, 0};
        ClientToScreen(iconStatic, &at);
        const std::vector<DWORD> shown = ScreenPixels(at);
        for (const auto& kind : kinds) {
          // The first captured pixel serves as the background colour, so it must be one the icon
          // leaves uncovered.
          if (shown == IconPixels(LoadIconA(nullptr, kind.id), shown[0])) found = kind.kind;
        }
        return found != -1;
      },
      15000);
  return found;
}

}  // namespace

NomvaneProcess::NomvaneProcess(const std::string& exe, const std::string& tempDir) {
  // Changes this process's own environment, which the child inherits because CreateProcessA gets
  // no environment block; the change outlasts this object.
  SetEnvironmentVariableA("TMP", tempDir.c_str());
  SetEnvironmentVariableA("TEMP", tempDir.c_str());
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  std::string command = "\"" + exe + "\"";
  if (!CreateProcessA(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &m_info)) {
    // m_info stays zeroed, so Running gives false and the destructor has nothing to close.
    return;
  }
  WaitForInputIdle(m_info.hProcess, 30000);
  WaitFor([&] {
    Search search{m_info.dwProcessId, nullptr, true, nullptr};
    EnumWindows(FindProgramWindow, reinterpret_cast<LPARAM>(&search));
    m_window = search.found;
    return m_window != nullptr || !Running();
  });
}

NomvaneProcess::~NomvaneProcess() {
  if (m_info.hProcess) {
    if (Running()) {
      TerminateProcess(m_info.hProcess, 1);
      // TerminateProcess only starts the termination; the wait lets the process really end before
      // its handles are closed.
      WaitForSingleObject(m_info.hProcess, 30000);
    }
    CloseHandle(m_info.hThread);
    CloseHandle(m_info.hProcess);
  }
}

bool NomvaneProcess::Running() const {
  return m_info.hProcess && WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT;
}

void NomvaneProcess::SetText(int id, const std::string& text) const {
  SendMessageTimeoutA(item(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG, 5000,
                      nullptr);
}

std::string NomvaneProcess::Text(int id) const { return TextOf(item(id)); }

bool NomvaneProcess::Checked(int id) const {
  // Stays 0, which reads as unchecked, if the message times out.
  DWORD_PTR state = 0;
  SendMessageTimeoutA(item(id), BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 5000, &state);
  return state == BST_CHECKED;
}

bool NomvaneProcess::Enabled(int id) const { return IsWindowEnabled(item(id)) != FALSE; }

// Asks for the window thread's GUI state, since GetFocus sees only the calling thread's own queue.
HWND NomvaneProcess::Focus() const {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  GetGUIThreadInfo(GetWindowThreadProcessId(m_window, nullptr), &info);
  return info.hwndFocus;
}

void NomvaneProcess::Click(int id) const {
  // Sent without waiting: the click may open a modal box that this
  // process has to answer.
  SendNotifyMessageA(item(id), BM_CLICK, 0, 0);
}

ProgramBox NomvaneProcess::WaitForBox(DWORD timeoutMs) {
  ProgramBox box;
  WaitFor(
      [&] {
        Search search{m_info.dwProcessId, m_window, false, nullptr};
        EnumWindows(FindProgramWindow, reinterpret_cast<LPARAM>(&search));
        // A box is ready once its text is in place.
        const bool seen = std::find(m_seen.begin(), m_seen.end(), search.found) != m_seen.end();
        if (search.found && !seen && GetDlgItem(search.found, 0xFFFF)) box.hwnd = search.found;
        return box.hwnd != nullptr || !Running();
      },
      timeoutMs);
  if (!box.hwnd) return box;
  box.caption = TextOf(box.hwnd);
  box.text = TextOf(GetDlgItem(box.hwnd, 0xFFFF));
  // May add up to 15 seconds beyond timeoutMs while the icon gets painted.
  box.icon = IconOf(box.hwnd);
  box.owner = GetWindow(box.hwnd, GW_OWNER);
  return box;
}

void NomvaneProcess::Close(HWND dialog) {
  if (!dialog) return;
  // Recorded before the close is posted, so the dialog counts as seen even if the wait below times
  // out.
  m_seen.push_back(dialog);
  PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  WaitFor([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); });
}

// Doesn't consult m_seen, so a dialog that was closed but is still visible can be returned.
HWND NomvaneProcess::WaitForDialog(const std::string& caption, DWORD timeoutMs) const {
  DialogSearch search{m_info.dwProcessId, &caption, nullptr};
  WaitFor(
      [&] {
        EnumWindows(FindDialogByCaption, reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr || !Running();
      },
      timeoutMs);
  return search.found;
}

// True means only that the process ended in time; its exit code isn't looked at.
bool NomvaneProcess::CloseAndWait(DWORD timeoutMs) {
  Click(IDCANCEL);
  return WaitForSingleObject(m_info.hProcess, timeoutMs) == WAIT_OBJECT_0;
}
