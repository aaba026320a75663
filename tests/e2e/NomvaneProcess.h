// Drives the shipped nomvane.exe from another process, as a user would:
// finds its window by the caption, types into the fields, clicks buttons,
// and reads and answers its message boxes.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// A message box of the program, as the user sees it.
struct ProgramBox {
  HWND hwnd = nullptr;
  std::string caption;
  std::string text;
  int icon = 0;  // MB_ICONERROR, MB_ICONWARNING, MB_ICONINFORMATION; 0 none
  HWND owner = nullptr;
};

class NomvaneProcess {
 public:
  // Starts `exe` with the temporary directory `tempDir` (TMP and TEMP) and
  // waits for its main window.
  NomvaneProcess(const std::string& exe, const std::string& tempDir);
  ~NomvaneProcess();
  NomvaneProcess(const NomvaneProcess&) = delete;
  NomvaneProcess& operator=(const NomvaneProcess&) = delete;

  HWND window() const { return m_window; }
  HWND item(int id) const { return GetDlgItem(m_window, id); }

  void SetText(int id, const std::string& text) const;
  std::string Text(int id) const;
  bool Checked(int id) const;
  bool Enabled(int id) const;
  // The control that has the keyboard focus in the program.
  HWND Focus() const;
  // Clicks without waiting for what the click starts.
  void Click(int id) const;

  // Waits for the program's next message box (up to `timeoutMs`); an empty
  // box when none came. A window this process closed is never taken for
  // it, however long it stays visible after its close.
  ProgramBox WaitForBox(DWORD timeoutMs = 30000);
  // Presses the box's OK button and waits until it is gone.
  void Answer(const ProgramBox& box) { Close(box.hwnd); }
  // Presses OK in any dialog of the program (a box, the About box) and
  // waits until it is gone; from then on it counts as seen.
  void Close(HWND dialog);
  // Waits for a dialog of the program captioned `caption` (up to
  // `timeoutMs`); none when it did not come.
  HWND WaitForDialog(const std::string& caption, DWORD timeoutMs = 30000) const;

  // Holds the program's window thread while `post` posts messages to it, so
  // that the thread finds them all in its queue at once, in their order.
  template <class Post>
  bool WithThreadHeld(Post post) const {
    HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, GetWindowThreadProcessId(m_window, nullptr));
    if (!thread) return false;
    const bool held = SuspendThread(thread) != static_cast<DWORD>(-1);
    post();
    if (held) ResumeThread(thread);
    CloseHandle(thread);
    return held;
  }

  // Closes the window with its Exit button and waits for the process to end.
  bool CloseAndWait(DWORD timeoutMs = 30000);
  bool Running() const;
  DWORD ProcessId() const { return m_info.dwProcessId; }

 private:
  PROCESS_INFORMATION m_info = {};
  HWND m_window = nullptr;
  std::vector<HWND> m_seen;
};

// Waits until `condition` holds, checking it again and again, up to
// `timeoutMs`; true when it held.
template <class Condition>
bool WaitFor(Condition condition, DWORD timeoutMs = 30000) {
  const DWORD start = GetTickCount();
  while (!condition()) {
    if (GetTickCount() - start > timeoutMs) return false;
    // Give the other process the processor; this is no synchronisation,
    // the condition is.
    Sleep(1);
  }
  return true;
}

// The program's main window caption.
constexpr const char* kMainCaption = "Nomvane Ver 0.02";
