/*
 * Gives tests a temporary directory of their own and helpers for files, modification times and
 * environment variables, built on POSIX and Linux calls. TestDir creates the directory and removes
 * the whole tree at the end. TempDirectoryRestored and FileHold likewise undo their effect in
 * their destructors, so their scope bounds it. Queries such as Exists and ListNames answer a
 * missing path with false or an empty result.
 */
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "TestDir.h"

namespace {

void RemoveTree(const std::string& path) {
  struct stat st;
  // lstat looks at a link itself, so a link to a directory is unlinked below and its target stays
  // untouched.
  if (lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    // Gives the owner back the rights to list and empty a directory that a test had restricted.
    chmod(path.c_str(), 0700);
    // ListNames has closed the directory before the first removal, so deleting entries cannot
    // disturb the listing.
    for (const std::string& name : ListNames(path)) RemoveTree(path + "/" + name);
    rmdir(path.c_str());
  } else {
    unlink(path.c_str());
  }
}

}  // namespace

TestDir::TestDir() {
  const char* base = std::getenv("NOMVANE_TEST_BASE");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/nomvane-test-XXXXXX";
  // mkdtemp writes the chosen name over the X characters, so the pattern holds the real path
  // afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  m_path = pattern;
}

TestDir::~TestDir() { RemoveTree(m_path); }

void MakeFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  if (!out) throw std::runtime_error("cannot create " + path);
  out << content;
}

void MakeDirectory(const std::string& path) {
  if (mkdir(path.c_str(), 0700) != 0) throw std::runtime_error("cannot create directory " + path);
}

void MakeFileNamedInUtf8(const std::string& dir, const std::string& utf8Name, const std::string& content) {
  MakeFile(dir + "/" + utf8Name, content);
}

std::vector<std::string> ListNamesInUtf8(const std::string& dir) { return ListNames(dir); }

// The path ends up naming a different inode, which rewriting the file in place would not give. The
// new file lies beside the old one because rename does not cross file systems.
void ReplaceWithNewFile(const std::string& path, const std::string& content) {
  const std::string beside = path + ".new";
  MakeFile(beside, content);
  if (rename(beside.c_str(), path.c_str()) != 0) throw std::runtime_error("cannot replace " + path);
}

void ShiftModifiedTime(const std::string& path, int seconds) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) throw std::runtime_error("cannot stat " + path);
  struct timespec times[2] = {st.st_atim, st.st_mtim};
  // Negative seconds move the time back. The access time and the nanoseconds go back as they were
  // read.
  times[1].tv_sec += seconds;
  if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) throw std::runtime_error("cannot touch " + path);
}

void SetModifiedTime(const std::string& path, int64_t seconds) {
  // UTIME_OMIT leaves the access time alone; the seconds count from 1970.
  struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), 0}};
  if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) throw std::runtime_error("cannot touch " + path);
}

bool Exists(const std::string& path) {
  struct stat st;
  // A link whose target is missing still exists by this test.
  return lstat(path.c_str(), &st) == 0;
}

bool IsLink(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::vector<std::string> ListNames(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (struct dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
  }
  // readdir promises no order, so sorting gives tests a list they can compare.
  std::sort(names.begin(), names.end());
  return names;
}

void MakeHidden(const std::string&) {}

void MakeReadOnly(const std::string& path) {
  if (chmod(path.c_str(), 0400) != 0) throw std::runtime_error("cannot make " + path + " read-only");
}

void SetTempDirectory(const std::string& dir) { setenv("TMPDIR", dir.c_str(), 1); }

bool SetStateDirectory(const std::string& dir) { return setenv("XDG_STATE_HOME", dir.c_str(), 1) == 0; }

void SetEnvironment(const std::string& name, const std::string& value) {
  // An empty value stands for removal, so this function cannot set a variable to the empty string.
  if (value.empty()) {
    unsetenv(name.c_str());
  } else {
    setenv(name.c_str(), value.c_str(), 1);
  }
}

TempDirectoryRestored::TempDirectoryRestored() {
  // Some tests also change XDG_RUNTIME_DIR, which the program never reads;
  // the history follows XDG_STATE_HOME.
  for (const char* name : {"TMPDIR", "XDG_RUNTIME_DIR", "XDG_STATE_HOME"}) {
    const char* value = std::getenv(name);
    // The "\x01" mark tells an unset variable from one set to an empty value, which is restored as
    // empty.
    m_saved.emplace_back(name, value ? value : "\x01");
  }
}

TempDirectoryRestored::~TempDirectoryRestored() {
  for (const auto& [name, value] : m_saved) {
    if (value == "\x01") {
      unsetenv(name.c_str());
    } else {
      setenv(name.c_str(), value.c_str(), 1);
    }
  }
}

void ChangeDirectory(const std::string& dir) {
  if (chdir(dir.c_str()) != 0) throw std::runtime_error("cannot change to " + dir);
}

std::string CurrentDirectory() {
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) ? buffer : "";
}

std::string RootDirectory() { return "/"; }

// The immutable flag: as Windows refuses to rename a file held open
// without delete sharing, Linux refuses to rename an immutable file.
// Needs a file system with the flag and the right to set it (root here);
// elsewhere the hold is simply not held.
FileHold::FileHold(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  int flags = 0;
  if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
    // The ioctl writes the whole set of flags, so the new one is added to those just read.
    flags |= FS_IMMUTABLE_FL;
    if (ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0) {
      // The descriptor stays open so that the destructor clears the flag on this same file.
      m_handle = fd;
      return;
    }
  }
  close(fd);
}

FileHold::~FileHold() {
  if (!held()) return;
  const int fd = static_cast<int>(m_handle);
  int flags = 0;
  if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
    // An immutable file cannot be unlinked either, so a hold must end before the TestDir that
    // contains the file.
    flags &= ~FS_IMMUTABLE_FL;
    ioctl(fd, FS_IOC_SETFLAGS, &flags);
  }
  close(fd);
}

bool MakeSymlink(const std::string& target, const std::string& link) {
  return symlink(target.c_str(), link.c_str()) == 0;
}
