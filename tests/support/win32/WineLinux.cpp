/*
 * Asks Wine's own kernel32 for the Linux name of a path, and starts the Linux shell through drive
 * Z: to run commands. RunLinuxCommand polls for a file that the shell renames into place last,
 * then reads the exit status from it and deletes it.
 */
#include "WineLinux.h"

#include <windows.h>

#include "TestDir.h"

std::string LinuxPath(const std::string& windowsPath) {
  using UnixNameCall = char*(CDECL*)(const WCHAR*);
  // Wine's kernel32 exports this name and that of Windows does not, so a null pointer means not
  // under Wine.
  const auto call = reinterpret_cast<UnixNameCall>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32"), "wine_get_unix_file_name")));
  if (!call) return "";
  WCHAR wide[MAX_PATH];
  if (!MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, wide, MAX_PATH)) return "";
  char* name = call(wide);
  if (!name) return "";
  std::string result = name;
  // The name comes from the process heap and is the caller's to free.
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

int RunLinuxCommand(const std::string& command, unsigned timeoutMs) {
  static unsigned count = 0;
  // The status file lies outside every directory of the tests.
  const std::string name = "nomvane-linux-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(count++);
  const std::string status = "Z:\\tmp\\" + name;
  // Written beside and then renamed, so that it appears whole.
  std::string line = "Z:\\bin\\sh -c \"" + command + "; echo $? >/tmp/" + name + ".new; mv /tmp/" + name +
                     ".new /tmp/" + name + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) return -1;
  if (process.hProcess) CloseHandle(process.hProcess);
  if (process.hThread) CloseHandle(process.hThread);
  // The unsigned difference stays right when the tick count wraps to zero during the wait.
  for (const DWORD start = GetTickCount(); !Exists(status); Sleep(1)) {
    // Sleep only gives the shell the processor; the file is the signal.
    if (GetTickCount() - start > timeoutMs) return -1;
  }
  const std::string text = ReadWholeFile(status);
  DeleteFileA(status.c_str());
  return text.empty() ? -1 : std::atoi(text.c_str());
}
