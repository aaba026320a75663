// The Linux side of Wine, for tests that make a state of the Linux file
// system under a Windows path.
#pragma once

#include <string>

// The Linux path of a Windows path (Wine's own answer); empty when there is
// none, or when not under Wine.
std::string LinuxPath(const std::string& windowsPath);

// Runs `command` with the Linux shell and waits until it has ended; its
// exit status, or -1 when it could not be started or did not end within
// `timeoutMs`. Wine starts a Linux program without a process handle to wait
// on, so the shell leaves the status in a file of its own, which is waited
// for. Only ASCII arrives intact: the command line passes through the
// code page.
int RunLinuxCommand(const std::string& command, unsigned timeoutMs = 30000);
