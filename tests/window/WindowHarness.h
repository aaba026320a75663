// Drives the real dialogs in this process: a dialog's modal run with steps
// that run one at a time from inside its own message loop, a registry of
// its own for the test, and a catcher for the boxes and dialogs it opens.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Dialog.h"
#include "FileFind.h"
#include "RenameDlg.h"
#include "RenameApp.h"
#include "TestDir.h"

// The application object of a window test, as the program's, but with the
// help engine's call recorded instead of made (the help viewer would wait
// on its own question box for the missing help file).
class TestApp : public CRenameApp {
 public:
  void WinHelp(DWORD data, UINT command) override { helpCalls.push_back({data, command}); }
  struct HelpCall {
    DWORD data;
    UINT command;
  };
  std::vector<HelpCall> helpCalls;
};

// Points HKEY_CURRENT_USER at a fresh key of the test's own, holding an
// empty "software" key, and removes it afterwards.
class RegistrySandbox {
 public:
  RegistrySandbox();
  ~RegistrySandbox();
  RegistrySandbox(const RegistrySandbox&) = delete;
  RegistrySandbox& operator=(const RegistrySandbox&) = delete;
  // Writes a value of the program's section (software\zelk\<app>\SET).
  void SetValue(const std::string& app, const char* name, DWORD type, const void* data, DWORD size);
  void SetString(const std::string& app, const char* name, const std::string& text);
  void SetDword(const std::string& app, const char* name, DWORD value);
  // Reads a value back: false when it is missing.
  bool GetValue(const std::string& app, const char* name, DWORD& type, std::string& data);
  // The key that stands in for HKEY_CURRENT_USER.
  HKEY root() const { return m_root; }

 private:
  std::string m_path;
  HKEY m_root = nullptr;
};

// A dialog or message box that the code under test opened on this thread.
struct CaughtDialog {
  std::string caption;
  std::string text;  // a message box's text
  int icon = 0;      // a message box's icon: MB_ICONERROR, MB_ICONWARNING, MB_ICONINFORMATION
  HWND owner = nullptr;
  bool messageBox = false;
};

// Catches every dialog window that opens on this thread, except the ones
// it is told to leave alone, records it, runs `onOpen` while it is open,
// and closes it with IDOK.
class DialogCatcher {
 public:
  DialogCatcher();
  ~DialogCatcher();
  DialogCatcher(const DialogCatcher&) = delete;
  DialogCatcher& operator=(const DialogCatcher&) = delete;
  // Leaves alone the dialog bound to this object (the window under test).
  void Ignore(CWnd* dialog) { m_ignored.push_back(dialog); }
  std::vector<CaughtDialog> caught;
  std::function<void(HWND, const CaughtDialog&)> onOpen;
  // Leave caught windows open (the test closes them itself).
  bool closeCaught = true;

 private:
  friend LRESULT CALLBACK CatcherProc(int, WPARAM, LPARAM);
  std::vector<CWnd*> m_ignored;
  std::vector<HWND> m_seen;
  HHOOK m_hook;
};

// Runs `dialog` modally. Each step runs on its own turn of the dialog's
// message loop, so that anything a step posts is handled before the next
// step; a step that ends the dialog ends the run. If the dialog still runs
// `timeoutMs` after the last step, it is ended with kTimedOut.
constexpr INT_PTR kTimedOut = -77;
struct ModalRun {
  INT_PTR result = 0;
  size_t stepsRun = 0;
};
ModalRun RunModal(CDialog& dialog, std::vector<std::function<void()>> steps, DWORD timeoutMs = 30000);

// Records the messages that reach one window of this thread by
// SendMessage while the object lives (a WH_CALLWNDPROC hook), in order.
class SentMessages {
 public:
  explicit SentMessages(HWND window);
  ~SentMessages();
  SentMessages(const SentMessages&) = delete;
  SentMessages& operator=(const SentMessages&) = delete;
  struct Sent {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  std::vector<Sent> sent;
  // How many of `message` came, with both parameters 0 when `plain`.
  int Count(UINT message, bool plain = false) const;

 private:
  friend LRESULT CALLBACK SentMessagesProc(int, WPARAM, LPARAM);
  HWND m_window;
  HHOOK m_hook;
};

// Sends a click to a button of the dialog, as the user's click would arrive.
void Click(HWND dialog, int id);
std::string WindowText(HWND window);

// Puts the temporary and the current directory back as they were, so that
// the next test of the process makes its directories where it should.
class DirectoriesRestored {
 public:
  DirectoriesRestored() : m_tmp(Variable("TMP")), m_temp(Variable("TEMP")), m_current(CurrentDirectory()) {}
  ~DirectoriesRestored() {
    ChangeDirectory(m_current);
    SetEnvironmentVariableA("TMP", m_tmp.c_str());
    SetEnvironmentVariableA("TEMP", m_temp.c_str());
  }
  DirectoriesRestored(const DirectoriesRestored&) = delete;
  DirectoriesRestored& operator=(const DirectoriesRestored&) = delete;

 private:
  static std::string Variable(const char* name) {
    char value[MAX_PATH] = "";
    GetEnvironmentVariableA(name, value, sizeof value);
    return value;
  }
  std::string m_tmp;
  std::string m_temp;
  std::string m_current;
};

// The main window of a test: the application object, a registry and a
// temporary directory (so the journal) of the test's own, and a catcher
// for every box and dialog the window opens.
class MainWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    app.InitApplication();
    app.SetSettingsKey("zelk");
    SetTempDirectory(temp.path());
    catcher.Ignore(&dlg);
    app.m_pMainWnd = &dlg;
  }

  ModalRun Run(std::vector<std::function<void()>> steps) { return RunModal(dlg, std::move(steps)); }
  // Runs `body` as one step inside the open main window, then closes it.
  void InWindow(const std::function<void()>& body) {
    const ModalRun run = RunModal(dlg, {[&] {
      body();
      dlg.EndDialog(IDCANCEL);
    }});
    EXPECT_EQ(IDCANCEL, run.result);
  }
  HWND Item(int id) const { return GetDlgItem(dlg.m_hWnd, id); }

  DirectoriesRestored restored;
  TestApp app;
  RegistrySandbox registry;
  TestDir temp;
  CRenameDlg dlg;
  DialogCatcher catcher;
};
