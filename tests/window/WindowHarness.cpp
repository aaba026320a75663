/*
 * Runs real dialogs modally inside a test, watches them through hooks on the current thread, and
 * keeps their registry access in a key of the test's own. RunModal publishes its state in a
 * thread-local pointer, starts a timer and enters DoModal; the dialog's own loop then fires
 * StepTimer, which runs the steps. The two hook classes reach their objects the same way, so a
 * thread can have one run, one DialogCatcher and one SentMessages at a time. RegistrySandbox
 * redirects HKEY_CURRENT_USER from its constructor to its destructor and so must exist before the
 * tested code opens that key.
 */
#include "WindowHarness.h"

#include <shlwapi.h>

#include <algorithm>

#include "BoxIcon.h"

namespace {

std::string SectionPath(const std::string& app) { return "software\\zelk\\" + app + "\\SET"; }

thread_local DialogCatcher* t_catcher = nullptr;

}  // namespace

std::string WindowText(HWND window) {
  // Longer text is cut to 4095 characters; a window that does not exist gives an empty string.
  char buffer[4096] = "";
  GetWindowTextA(window, buffer, sizeof buffer);
  return buffer;
}

RegistrySandbox::RegistrySandbox()
    : m_path("Software\\NomvaneTests\\" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount())) {
  // Has to come before the override, while HKEY_CURRENT_USER still means the real one. The process
  // id and tick count in the path keep test processes that run side by side apart.
  RegCreateKeyExA(HKEY_CURRENT_USER, m_path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_root, nullptr);
  HKEY software = nullptr;
  RegCreateKeyExA(m_root, "software", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &software, nullptr);
  RegCloseKey(software);
  RegOverridePredefKey(HKEY_CURRENT_USER, m_root);
}

RegistrySandbox::~RegistrySandbox() {
  // Lifted first, or the path deleted below would be looked up inside the sandbox itself.
  RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
  RegCloseKey(m_root);
  SHDeleteKeyA(HKEY_CURRENT_USER, m_path.c_str());
}

void RegistrySandbox::SetValue(const std::string& app, const char* name, DWORD type, const void* data, DWORD size) {
  HKEY key = nullptr;
  RegCreateKeyExA(m_root, SectionPath(app).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size);
  RegCloseKey(key);
}

void RegistrySandbox::SetString(const std::string& app, const char* name, const std::string& text) {
  const size_t size = text.size() + 1;  // with the terminating zero
  SetValue(app, name, REG_SZ, text.c_str(), static_cast<DWORD>(size));
}

void RegistrySandbox::SetDword(const std::string& app, const char* name, DWORD value) {
  SetValue(app, name, REG_DWORD, &value, sizeof value);
}

bool RegistrySandbox::GetValue(const std::string& app, const char* name, DWORD& type, std::string& data) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(m_root, SectionPath(app).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  // The bytes come back raw: a stored "0.02" as five, with its terminating zero, and a DWORD as
  // four. A value larger than the buffer makes the query fail and counts as missing.
  char buffer[4096];
  DWORD size = sizeof buffer;
  const LONG status = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return false;
  data.assign(buffer, size);
  return true;
}

LRESULT CALLBACK CatcherProc(int code, WPARAM wParam, LPARAM lParam) {
  DialogCatcher* catcher = t_catcher;
  if (code == HCBT_ACTIVATE && wParam != 0 && catcher) {
    HWND window = reinterpret_cast<HWND>(wParam);
    char className[64] = "";
    GetClassNameA(window, className, sizeof className);
    const bool ours = GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId();
    const bool ignored = std::find(catcher->m_ignored.begin(), catcher->m_ignored.end(),
                                   CWnd::FromHandlePermanent(window)) != catcher->m_ignored.end();
    // A window is activated again whenever it regains the focus, for example after a box of its
    // own closes; this keeps it from being recorded twice.
    const bool seen = std::find(catcher->m_seen.begin(), catcher->m_seen.end(), window) != catcher->m_seen.end();
    if (ours && !ignored && !seen && std::string(className) == "#32770") {
      catcher->m_seen.push_back(window);
      CaughtDialog dialog;
      dialog.caption = WindowText(window);
      dialog.owner = GetWindow(window, GW_OWNER);
      // A message box: its icon static 0x440 beside the text static 0xFFFF
      // (a dialog's own labels may carry 0xFFFF too).
      HWND text = GetDlgItem(window, 0xFFFF);
      if (text && GetDlgItem(window, 0x440)) {
        dialog.messageBox = true;
        dialog.text = WindowText(text);
        dialog.icon = MessageBoxIconKind(window);
      }
      catcher->caught.push_back(dialog);
      if (catcher->onOpen) catcher->onOpen(window, dialog);
      // Posted, because the window is still being activated here; its modal loop takes the command
      // up later.
      if (catcher->closeCaught) PostMessageA(window, WM_COMMAND, IDOK, 0);
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

DialogCatcher::DialogCatcher() {
  t_catcher = this;
  m_hook = SetWindowsHookExA(WH_CBT, CatcherProc, nullptr, GetCurrentThreadId());
}

DialogCatcher::~DialogCatcher() {
  UnhookWindowsHookEx(m_hook);
  t_catcher = nullptr;
}

namespace {

struct RunState {
  CDialog* dialog;
  std::vector<std::function<void()>> steps;
  size_t next = 0;
  bool busy = false;
  DWORD lastStepAt = 0;
  DWORD timeoutMs;
};

thread_local RunState* t_run = nullptr;

void CALLBACK StepTimer(HWND, UINT, UINT_PTR, DWORD) {
  RunState* run = t_run;
  // A step may open a modal window of its own, whose loop turns too.
  if (!run || run->busy || !run->dialog->m_hWnd) return;
  // The first step waits until the dialog has become the active window, as
  // the user would find it.
  if (run->next == 0 && GetActiveWindow() != run->dialog->m_hWnd && GetTickCount() - run->lastStepAt < 10000) return;
  if (run->next < run->steps.size()) {
    run->busy = true;
    // The index moves on before the call, so a step that ends the dialog is counted in stepsRun.
    const std::function<void()>& step = run->steps[run->next++];
    step();
    run->busy = false;
    run->lastStepAt = GetTickCount();
  } else if (GetTickCount() - run->lastStepAt > run->timeoutMs) {
    run->dialog->EndDialog(static_cast<int>(kTimedOut));
  }
}

}  // namespace

ModalRun RunModal(CDialog& dialog, std::vector<std::function<void()>> steps, DWORD timeoutMs) {
  RunState run{&dialog, std::move(steps), 0, false, GetTickCount(), timeoutMs};
  t_run = &run;
  // A timer without a window calls StepTimer from whichever message loop of this thread is
  // turning, so the dialog needs no code for it.
  const UINT_PTR timer = SetTimer(nullptr, 0, 5, StepTimer);
  ModalRun result;
  result.result = dialog.DoModal();
  KillTimer(nullptr, timer);
  t_run = nullptr;
  result.stepsRun = run.next;
  return result;
}

namespace {

thread_local SentMessages* t_sent = nullptr;

}  // namespace

LRESULT CALLBACK SentMessagesProc(int code, WPARAM wParam, LPARAM lParam) {
  const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
  // The hook sees sent messages for the whole thread, so other windows, such as the dialog's
  // controls, are filtered out here.
  if (code == HC_ACTION && t_sent && message->hwnd == t_sent->m_window) {
    t_sent->sent.push_back({message->message, message->wParam, message->lParam});
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

SentMessages::SentMessages(HWND window) : m_window(window) {
  t_sent = this;
  m_hook = SetWindowsHookExA(WH_CALLWNDPROC, SentMessagesProc, nullptr, GetCurrentThreadId());
}

SentMessages::~SentMessages() {
  UnhookWindowsHookEx(m_hook);
  t_sent = nullptr;
}

int SentMessages::Count(UINT message, bool plain) const {
  int count = 0;
  for (const Sent& one : sent) {
    if (one.message == message && (!plain || (one.wParam == 0 && one.lParam == 0))) ++count;
  }
  return count;
}

// Returns after the dialog has handled the click, including any modal box that the click opens.
void Click(HWND dialog, int id) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
