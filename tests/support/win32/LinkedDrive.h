// Windows tests under Wine only: a drive letter of the test's own.
#pragma once

#include <windows.h>

#include <string>

#include "WineLinux.h"

// A drive letter whose root is a directory of the test's own. A drive root
// is the one place where a listing under Wine has no "." and ".." entries,
// so it is the only way to list exactly one entry. Wine finds drive letters
// through the links in its prefix's dosdevices directory, looked up anew at
// every path it resolves; the link is made and removed with the Linux ln
// and rm.
class LinkedDrive {
 public:
  explicit LinkedDrive(const std::string& dir) {
    const std::string target = LinuxPath(dir);
    const std::string driveC = LinuxPath("C:\\");  // <prefix>/dosdevices/c:/
    const std::string suffix = "c:/";
    if (target.empty() || driveC.size() < suffix.size() ||
        driveC.compare(driveC.size() - suffix.size(), suffix.size(), suffix) != 0) {
      return;
    }
    const std::string dosdevices = driveC.substr(0, driveC.size() - suffix.size());
    for (char letter = 'Y'; letter >= 'D'; --letter) {
      const std::string root = std::string(1, letter) + ":\\";
      if (GetFileAttributesA(root.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
      const std::string link = dosdevices + static_cast<char>(letter - 'A' + 'a') + ":";
      if (RunLinuxCommand("ln -s '" + target + "' '" + link + "'") == 0 && WaitForRoot(root, true)) {
        m_link = link;
        m_root = root;
        return;
      }
    }
  }
  ~LinkedDrive() {
    if (m_link.empty()) return;
    RunLinuxCommand("rm '" + m_link + "'");
    WaitForRoot(m_root, false);
  }
  LinkedDrive(const LinkedDrive&) = delete;
  LinkedDrive& operator=(const LinkedDrive&) = delete;

  bool made() const { return !m_link.empty(); }
  // The drive as the chooser leaves it in the field: letter and colon.
  std::string drive() const { return m_root.substr(0, 2); }

 private:
  static bool WaitForRoot(const std::string& root, bool present) {
    for (const DWORD start = GetTickCount(); GetTickCount() - start < 30000; Sleep(10)) {
      if ((GetFileAttributesA(root.c_str()) != INVALID_FILE_ATTRIBUTES) == present) return true;
    }
    return false;
  }

  std::string m_link;
  std::string m_root;
};
