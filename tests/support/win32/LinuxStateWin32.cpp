/*
 * Puts files and directories into Linux states by running shell commands from a Windows test. The
 * constructors convert the path and run a command, and m_made records its success; the destructors
 * undo the state if it was made. An empty converted path skips the command.
 */
#include <utility>

#include "LinuxState.h"
#include "WineLinux.h"

namespace {

std::string Quoted(const std::string& linuxPath) { return "'" + linuxPath + "'"; }

}  // namespace

FileFlag::FileFlag(std::string path, char flag) : m_path(std::move(path)), m_flag(flag) {
  m_path = LinuxPath(m_path);
  m_made = !m_path.empty() &&
           RunLinuxCommand(std::string("chattr +") + m_flag + " " + Quoted(m_path) + " 2>/dev/null") == 0;
}

FileFlag::~FileFlag() {
  if (m_made) RunLinuxCommand(std::string("chattr -") + m_flag + " " + Quoted(m_path));
}

// Windows cannot remove a FIFO (DeleteFileA fails with 1): Linux does.
Fifo::Fifo(std::string path) : m_path(std::move(path)) {
  m_path = LinuxPath(m_path);
  m_made = !m_path.empty() && RunLinuxCommand("mkfifo -m 600 " + Quoted(m_path)) == 0;
}

Fifo::~Fifo() {
  if (m_made) RunLinuxCommand("rm -f " + Quoted(m_path));
}

// With noFile and files = 2, nr_inodes is 3: the root directory and two files fit, and a third is
// refused.
FullDirectory::FullDirectory(std::string dir, Room room, int files) : m_dir(std::move(dir)) {
  m_dir = LinuxPath(m_dir);
  if (m_dir.empty()) return;
  // One page of room: the root directory takes the only inode allowed, or
  // a file of zeros takes the page.
  std::string command = std::string("mount -t tmpfs -o ") +
                        (room == noFile ? "size=64k,nr_inodes=" + std::to_string(1 + files) : std::string("size=4k")) +
                        " nomvane-test " + Quoted(m_dir) + " 2>/dev/null";
  // cat fails once the page is full, as intended; the final true keeps that from counting as a
  // failed mount.
  if (room == noByte) command += " && { cat /dev/zero >" + Quoted(m_dir + "/fill") + " 2>/dev/null; true; }";
  m_made = RunLinuxCommand(command) == 0;
}

FullDirectory::~FullDirectory() {
  if (m_made) RunLinuxCommand("umount -l " + Quoted(m_dir));
}

ReadOnlyMount::ReadOnlyMount(std::string dir) : m_dir(std::move(dir)) {
  m_dir = LinuxPath(m_dir);
  if (m_dir.empty()) return;
  // The directory is first bound onto itself, which makes it a mount that can be remounted
  // read-only.
  m_made = RunLinuxCommand("mount --bind " + Quoted(m_dir) + " " + Quoted(m_dir) + " 2>/dev/null && mount -o remount,bind,ro " +
                           Quoted(m_dir) + " 2>/dev/null") == 0;
}

ReadOnlyMount::~ReadOnlyMount() {
  if (m_made) RunLinuxCommand("umount -l " + Quoted(m_dir));
}
