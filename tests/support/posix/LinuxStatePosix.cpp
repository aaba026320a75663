/*
 * Each constructor puts one file-system state in place through Linux system calls and records in
 * m_made whether that worked; the destructor undoes it only then. A failure is not thrown, so the
 * caller has to ask made().
 */
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include <string>
#include <utility>

#include "LinuxState.h"

namespace {

bool SetFlag(const std::string& path, int flag, bool on) {
  // O_NONBLOCK keeps the open from waiting for a writer if the path is a FIFO.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  int flags = 0;
  // The set call replaces the whole flag word, so the present flags are read first and only one
  // bit is changed.
  bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    flags = on ? flags | flag : flags & ~flag;
    done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  close(fd);
  return done;
}

int FlagBit(char flag) { return flag == 'a' ? FS_APPEND_FL : FS_IMMUTABLE_FL; }

}  // namespace

FileFlag::FileFlag(std::string path, char flag) : m_path(std::move(path)), m_flag(flag) {
  m_made = SetFlag(m_path, FlagBit(m_flag), true);
}

FileFlag::~FileFlag() {
  if (m_made) SetFlag(m_path, FlagBit(m_flag), false);
}

Fifo::Fifo(std::string path) : m_path(std::move(path)) { m_made = mkfifo(m_path.c_str(), 0600) == 0; }

Fifo::~Fifo() {
  if (m_made) unlink(m_path.c_str());
}

FullDirectory::FullDirectory(std::string dir, Room room, int files) : m_dir(std::move(dir)) {
  // One page of room: the root directory takes the only inode allowed (and
  // the files theirs), or a file of zeros takes the page.
  const std::string options =
      room == noFile ? "size=64k,nr_inodes=" + std::to_string(1 + files) : std::string("size=4k");
  if (mount("nomvane-test", m_dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) return;
  m_made = true;
  if (room == noByte) {
    const int fd = open((m_dir + "/fill").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    char zeros[4096];
    std::memset(zeros, 0, sizeof zeros);
    // The first write takes the 4096 bytes of room; the next finds none and ends the loop.
    while (fd >= 0 && write(fd, zeros, sizeof zeros) > 0) {
    }
    if (fd >= 0) close(fd);
  }
}

FullDirectory::~FullDirectory() {
  // MNT_DETACH takes the mount out of the tree even while something in it is still open.
  if (m_made) umount2(m_dir.c_str(), MNT_DETACH);
}

ReadOnlyMount::ReadOnlyMount(std::string dir) : m_dir(std::move(dir)) {
  if (mount(m_dir.c_str(), m_dir.c_str(), nullptr, MS_BIND, nullptr) != 0) return;
  // A second call is needed because Linux ignores MS_RDONLY while making a bind mount.
  m_made = mount(nullptr, m_dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
  if (!m_made) umount2(m_dir.c_str(), MNT_DETACH);
}

ReadOnlyMount::~ReadOnlyMount() {
  if (m_made) umount2(m_dir.c_str(), MNT_DETACH);
}
