// The lock of a folder: one pass, dry run's prediction or undo over a folder
// at a time, whatever the folder is called and whatever temporary directory
// each copy has; other folders never wait. Real locks held by another copy
// (a child process on POSIX, another thread on Windows, which meets a
// named mutex as another process would).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DryRunMedium.h"
#include "File.h"
#include "FolderLock.h"
#include "Journal.h"
#include "LockHolder.h"
#include "TestDir.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace {

constexpr bool kWindows = kWindowsBuild;

const char* TakeName(CFolderLock::Take take) {
  switch (take) {
    case CFolderLock::Take::taken:
      return "taken";
    case CFolderLock::Take::busy:
      return "busy";
    case CFolderLock::Take::unplaceable:
      return "unplaceable";
  }
  return "?";
}

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

class FolderLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetTempDirectory(temp.path());
    MakeDirectory(area / "folder");
    MakeDirectory(area / "other");
  }
  std::string Folder() const { return area / "folder"; }

  TempDirectoryRestored restored;
  TestDir temp;
  TestDir area;
};

TEST_F(FolderLockTest, EverySpellingOfAHeldFolderIsBusyAndOtherFoldersAreFree) {
  TestDir otherTemp;
  std::string link;
#ifndef _WIN32
  link = area / "link";
  ASSERT_EQ(0, symlink(Folder().c_str(), link.c_str()));
#endif
  struct Row {
    const char* name;
    std::string path;
    std::string tempDir;  // the trying copy's temporary directory
    CFolderLock::Take expected;
  } rows[] = {
      {"the same path", Folder(), temp.path(), CFolderLock::Take::busy},
      {"another temporary directory", Folder(), otherTemp.path(), CFolderLock::Take::busy},
      {"with a trailing separator and dot", Folder() + kPathSeparator + ".", temp.path(), CFolderLock::Take::busy},
      {"through its parent's dot-dot", (area / "other") + kPathSeparator + ".." + kPathSeparator + "folder",
       temp.path(), CFolderLock::Take::busy},
      {"in capitals (Windows) or through a link (POSIX)", kWindows ? Upper(Folder()) : link, temp.path(),
       CFolderLock::Take::busy},
      {"another folder", area / "other", temp.path(), CFolderLock::Take::taken},
      {"a folder that is not there", area / "missing", temp.path(), CFolderLock::Take::unplaceable},
  };
  LockHolder other(Folder(), LockKind::folder);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetTempDirectory(row.tempDir);
    CFolderLock lock;
    EXPECT_STREQ(TakeName(row.expected), TakeName(lock.TryAcquire(row.path.c_str()))) << row.path;
    EXPECT_EQ(row.expected == CFolderLock::Take::taken, lock.Held());
  }
  other.Finish();
  CFolderLock lock;
  EXPECT_STREQ("taken", TakeName(lock.TryAcquire(Folder().c_str()))) << "free once the other copy let go";
}

TEST_F(FolderLockTest, ACopyThatEndedWithoutLettingGoHoldsNothing) {
  LockHolder other(Folder(), LockKind::folder);
  other.Crash();
  CFolderLock lock;
  EXPECT_STREQ("taken", TakeName(lock.TryAcquire(Folder().c_str())));
  lock.Release();
  EXPECT_FALSE(lock.Held());
  CFolderLock again;
  EXPECT_STREQ("taken", TakeName(again.TryAcquire(Folder().c_str()))) << "released for the next one";
}

TEST_F(FolderLockTest, TheIdentityIsTheFoldersAndNotItsName) {
  const std::string identity = CFolderLock::Identity(Folder().c_str());
  EXPECT_FALSE(identity.empty());
  EXPECT_EQ(identity, CFolderLock::Identity((Folder() + kPathSeparator + ".").c_str()));
  EXPECT_NE(identity, CFolderLock::Identity((area / "other").c_str()));
  MakeFile(area / "file.txt");
  EXPECT_EQ("", CFolderLock::Identity((area / "file.txt").c_str())) << "a file is no folder";
  EXPECT_EQ("", CFolderLock::Identity((area / "missing").c_str()));
}

// A dry run beside another copy's running pass: never refused, told so,
// and it leaves that pass's journal exactly as it is (it creates and
// removes no journal: one it removed would let the pass rename a file a
// second time).
TEST_F(FolderLockTest, ADryRunBesideARunningPassIsRefusedAndLeavesItsJournalAlone) {
  CString journal;
  ASSERT_TRUE(JournalPath(journal));
  for (const bool journalThere : {true, false}) {
    SCOPED_TRACE(journalThere ? "the running pass's journal" : "no journal yet");
    if (journalThere) {
      MakeFile(journal.str(), Folder() + kPathSeparator + "pic_1.jpg\n");
    } else {
      CFile::TryRemove(journal);
    }
    LockHolder folder(Folder(), LockKind::folder);
    LockHolder pass(journal.str());
    {
      CDryRunMedium refused;
      EXPECT_EQ(CPassMedium::Start::busy, refused.OpenFolder(Folder())) << "refused as the pass is";
    }
    CDryRunMedium simulation;
    EXPECT_EQ(CPassMedium::Start::started, simulation.StartJournal(journal));
    EXPECT_EQ(journalThere, Exists(journal.str()));
    if (journalThere) {
      EXPECT_EQ(Folder() + kPathSeparator + "pic_1.jpg\n", ReadWholeFile(journal.str()));
    }
    simulation.FinishJournal();
    EXPECT_EQ(journalThere, Exists(journal.str()));
  }
  CDryRunMedium alone;
  EXPECT_EQ(CPassMedium::Start::started, alone.OpenFolder(Folder()));
}

#ifndef _WIN32

// Two processes take and let go of one folder's lock as fast as they can;
// whoever holds it creates a marker that nobody else may hold at the same
// time. The holder removes its lock file as it lets go, so this also tries
// the moment at which the other one has opened the file just removed.
TEST_F(FolderLockTest, TwoProcessesRacingNeverHoldItAtOnce) {
  const std::string marker = area / "held";
  constexpr int kRounds = 3000;
  std::vector<pid_t> children;
  for (int child = 0; child < 2; ++child) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int both = 0, taken = 0;
      for (int round = 0; round < kRounds; ++round) {
        CFolderLock lock;
        if (lock.TryAcquire(Folder().c_str()) != CFolderLock::Take::taken) continue;
        ++taken;
        const int fd = open(marker.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0600);
        if (fd < 0) {
          ++both;
          continue;
        }
        close(fd);
        unlink(marker.c_str());
      }
      _exit(both != 0 ? 1 : taken == 0 ? 2 : 0);
    }
    children.push_back(pid);
  }
  for (const pid_t pid : children) {
    int status = -1;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status)) << "1: both held it at once; 2: one never had it";
  }
}

// The lock files and the journals lie in the user's own place, which must
// be a directory of the user's with mode 0700 and nothing else.
TEST_F(FolderLockTest, TheUsersPlaceIsMadePrivateAndAnyOtherIsRefused) {
  TestDir runtime;
  SetEnvironment("XDG_RUNTIME_DIR", runtime.path());
  const std::string place = runtime / "nomvane";
  CString got;
  ASSERT_TRUE(QueryUserPlace(got));
  EXPECT_EQ(place + "/", got.str());
  struct stat st;
  ASSERT_EQ(0, lstat(place.c_str(), &st));
  EXPECT_EQ(0700u, st.st_mode & 07777u);
  {
    CFolderLock lock;
    ASSERT_STREQ("taken", TakeName(lock.TryAcquire(Folder().c_str())));
    EXPECT_EQ(1u, ListNames(place).size()) << "its lock file lies there";
  }
  EXPECT_EQ(std::vector<std::string>{}, ListNames(place)) << "and goes with the lock";

  TestDir target;
  struct Row {
    const char* name;
    void (*make)(const std::string& place, const std::string& target);
    bool needsRoot;
  } rows[] = {
      {"open to the group and others", [](const std::string& p, const std::string&) { chmod(p.c_str(), 0755); },
       false},
      {"a file", [](const std::string& p, const std::string&) {
         rmdir(p.c_str());
         MakeFile(p);
       },
       false},
      {"a link to a directory of the user's", [](const std::string& p, const std::string& t) {
         rmdir(p.c_str());
         chmod(t.c_str(), 0700);
         if (symlink(t.c_str(), p.c_str()) != 0) ADD_FAILURE() << "symlink";
       },
       false},
      {"another user's (as root)",
       [](const std::string& p, const std::string&) {
         if (chown(p.c_str(), 65534, 65534) != 0) ADD_FAILURE() << "chown";
       },
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.needsRoot && geteuid() != 0) continue;
    rmdir(place.c_str());
    unlink(place.c_str());
    ASSERT_TRUE(QueryUserPlace(got)) << "made anew";
    row.make(place, target.path());
    EXPECT_FALSE(QueryUserPlace(got));
    CFolderLock lock;
    EXPECT_STREQ("unplaceable", TakeName(lock.TryAcquire(Folder().c_str())));
    unlink(place.c_str());
    chmod(place.c_str(), 0700);
  }
}

// Another user's copy over the same folder takes its own lock in its own
// place: it can neither block this user's pass nor reach this user's place.
TEST_F(FolderLockTest, AnotherUserCannotBlockTheLockOrReachItsPlace) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to be another user";
  TestDir runtime;
  SetEnvironment("XDG_RUNTIME_DIR", "");
  chmod(area.path().c_str(), 0755);
  chmod(Folder().c_str(), 0777);
  CString place;
  ASSERT_TRUE(QueryUserPlace(place));
  int ready[2], go[2];
  ASSERT_EQ(0, pipe(ready));
  ASSERT_EQ(0, pipe(go));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    close(go[1]);
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
    // This user's lock over the folder, in its own place, held.
    CFolderLock lock;
    char answer = lock.TryAcquire(Folder().c_str()) == CFolderLock::Take::taken ? 't' : 'n';
    // Root's place cannot be listed, nor a file created in it.
    const std::string foreign = place.str() + "planted";
    const int fd = open(foreign.c_str(), O_CREAT | O_WRONLY, 0600);
    if (fd >= 0 || errno != EACCES) answer = 'p';
    if (write(ready[1], &answer, 1) != 1) _exit(11);
    char byte;
    while (read(go[0], &byte, 1) < 0) {
    }
    _exit(0);
  }
  close(ready[1]);
  close(go[0]);
  char answer = 0;
  ASSERT_EQ(1, read(ready[0], &answer, 1));
  EXPECT_EQ('t', answer) << "n: the other user could not take its own lock; p: it reached root's place";
  CFolderLock lock;
  EXPECT_STREQ("taken", TakeName(lock.TryAcquire(Folder().c_str()))) << "the other user's lock blocks nothing";
  close(go[1]);
  close(ready[0]);
  int status = -1;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

#endif

}  // namespace
