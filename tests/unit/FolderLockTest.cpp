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

#ifdef _WIN32
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <atomic>
#include <thread>
#else
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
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

const char* FaultName(CPlaceFault::Kind kind) {
  switch (kind) {
    case CPlaceFault::Kind::none:
      return "none";
    case CPlaceFault::Kind::folderUnknown:
      return "folderUnknown";
    case CPlaceFault::Kind::foreign:
      return "foreign";
    case CPlaceFault::Kind::notPrivate:
      return "notPrivate";
    case CPlaceFault::Kind::isTheFolder:
      return "isTheFolder";
    case CPlaceFault::Kind::unusable:
      return "unusable";
  }
  return "?";
}

// Runs `body` in a child process that sees `runLock` as /run/lock (a mount
// namespace of its own, so that no other run of the machine meets the
// entries a test makes there) and answers what `body` returned; empty
// when no such child can be made (not root).
// With `journals`, that folder is the user's place for journals too
// (/tmp/nomvane-UID).
std::string WithRunLock(const std::string& runLock, const std::function<std::string()>& body,
                        const std::string& journals = std::string()) {
  int report[2];
  if (pipe(report) != 0) return std::string();
  const pid_t pid = fork();
  if (pid < 0) return std::string();
  if (pid == 0) {
    close(report[0]);
    if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount(runLock.c_str(), "/run/lock", nullptr, MS_BIND, nullptr) != 0 ||
        (!journals.empty() && mount(journals.c_str(), ("/tmp/nomvane-" + std::to_string(geteuid())).c_str(),
                                    nullptr, MS_BIND, nullptr) != 0)) {
      _exit(1);
    }
    const std::string text = body();
    const bool written = write(report[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    _exit(written ? 0 : 1);
  }
  close(report[1]);
  std::string text;
  char buffer[512];
  for (ssize_t got; (got = read(report[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(got));
  close(report[0]);
  int status = -1;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : std::string();
}

// The lock lies in nomvane-UID under /run/lock, whatever the environment
// names; any entry there that is not a folder of the user's own with mode
// 0700 is refused, and the refusal says what stands there. Another user
// made the place first: told as another user's.
TEST_F(FolderLockTest, TheLockLivesUnderRunLockWhateverTheEnvironmentAndAnyOtherEntryThereIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, for a /run/lock of the test's own and another user";
  TestDir runLock;
  ASSERT_EQ(0, chmod(runLock.path().c_str(), 01777));
  TestDir elsewhere;
  const std::string place = runLock / ("nomvane-" + std::to_string(geteuid()));
  const std::string mine = elsewhere / "mine";
  MakeDirectory(mine);
  chmod(mine.c_str(), 0700);
  struct Row {
    const char* name;
    void (*make)(const std::string& place, const std::string& mine);
    std::string expected;  // the take, the fault's kind and its path
  } rows[] = {
      {"nothing there yet", [](const std::string&, const std::string&) {}, "taken none "},
      {"another user's folder",
       [](const std::string& p, const std::string&) {
         MakeDirectory(p);
         chmod(p.c_str(), 0700);
         if (chown(p.c_str(), 65534, 65534) != 0) ADD_FAILURE() << "chown";
       },
       "unplaceable foreign /run/lock/nomvane-0"},
      {"another user's link to the user's folder",
       [](const std::string& p, const std::string& m) {
         if (symlink(m.c_str(), p.c_str()) != 0 || lchown(p.c_str(), 65534, 65534) != 0) ADD_FAILURE() << "symlink";
       },
       "unplaceable foreign /run/lock/nomvane-0"},
      {"the user's link to the user's folder",
       [](const std::string& p, const std::string& m) {
         if (symlink(m.c_str(), p.c_str()) != 0) ADD_FAILURE() << "symlink";
       },
       "unplaceable notPrivate /run/lock/nomvane-0"},
      {"a file", [](const std::string& p, const std::string&) { MakeFile(p); },
       "unplaceable notPrivate /run/lock/nomvane-0"},
      {"open to the group and others",
       [](const std::string& p, const std::string&) {
         MakeDirectory(p);
         chmod(p.c_str(), 0755);
       },
       "unplaceable notPrivate /run/lock/nomvane-0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::system(("rm -rf '" + place + "'").c_str());
    row.make(place, mine);
    const std::string got = WithRunLock(runLock.path(), [&] {
      // Nothing the environment names is the place.
      setenv("XDG_RUNTIME_DIR", elsewhere.path().c_str(), 1);
      setenv("TMPDIR", elsewhere.path().c_str(), 1);
      setenv("HOME", elsewhere.path().c_str(), 1);
      CFolderLock lock;
      const CFolderLock::Take take = lock.TryAcquire(Folder().c_str());
      std::string text = std::string(TakeName(take)) + " " + FaultName(lock.Fault().kind) + " " + lock.Fault().path;
      const std::string file = "/run/lock/nomvane-0/folder-" + CFolderLock::Identity(Folder().c_str()) + ".lock";
      if (take == CFolderLock::Take::taken && !Exists(file)) text += " (no lock file at " + file + ")";
      return text;
    });
    EXPECT_EQ(row.expected, got);
  }
  // The place made by the first row: the user's, owner-only; the lock file
  // went with the lock, and nothing lies where the environment pointed.
  std::system(("rm -rf '" + place + "'").c_str());
  WithRunLock(runLock.path(), [&] {
    CFolderLock lock;
    lock.TryAcquire(Folder().c_str());
    return std::string("held");
  });
  struct stat st;
  ASSERT_EQ(0, lstat(place.c_str(), &st));
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(0700u, st.st_mode & 07777u);
  EXPECT_EQ(std::vector<std::string>{}, ListNames(place));
  EXPECT_EQ(std::vector<std::string>{"mine"}, ListNames(elsewhere.path()));
}

// A lock file and a journal that a killed run left in the user's places go
// with the next run's clean-up; those of a running copy stay. (In places
// of the test's own, so that no other run of the machine cleans up first.)
TEST_F(FolderLockTest, WhatKilledRunsLeftGoesAndWhatRunningCopiesHoldStays) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, for places of the test's own";
  TestDir runLock, journals;
  ASSERT_EQ(0, chmod(runLock.path().c_str(), 01777));
  ASSERT_EQ(0, chmod(journals.path().c_str(), 0700));
  CString place;
  CPlaceFault fault;
  ASSERT_TRUE(QueryJournalPlace(Folder().c_str(), place, fault)) << "the real place, to mount the test's over";
  const std::string identity = CFolderLock::Identity(Folder().c_str());
  const std::string otherIdentity = CFolderLock::Identity((area / "other").c_str());
  const std::string lockPlace = runLock / ("nomvane-" + std::to_string(geteuid()));
  const std::string staleLock = lockPlace + "/folder-" + identity + ".lock";
  const std::string heldLock = lockPlace + "/folder-" + otherIdentity + ".lock";
  const std::string staleJournal = journals / (kOwnJournalPrefix + identity);
  const std::string heldJournal = journals / (kOwnJournalPrefix + otherIdentity);
  const std::string got = WithRunLock(
      runLock.path(),
      [&] {
        std::string text;
        {
          // A holder killed: its lock file stays where it was.
          LockHolder killed(Folder(), LockKind::folder);
          killed.Crash();
        }
        MakeFile(staleJournal, Folder() + "/a\n");
        LockHolder running(area / "other", LockKind::folder);
        MakeFile(heldJournal, (area / "other") + "/b\n");
        text += Exists(staleLock) ? "left " : "no stale lock file ";
        RemoveLeftOverLocksAndJournals();
        text += Exists(staleLock) ? "stale lock kept, " : "stale lock gone, ";
        text += Exists(staleJournal) ? "stale journal kept, " : "stale journal gone, ";
        text += Exists(heldLock) ? "held lock kept, " : "held lock gone, ";
        text += Exists(heldJournal) ? "held journal kept; " : "held journal gone; ";
        running.Finish();
        RemoveLeftOverLocksAndJournals();
        text += Exists(heldJournal) ? "then kept" : "then gone";
        return text;
      },
      journals.path());
  EXPECT_EQ("left stale lock gone, stale journal gone, held lock kept, held journal kept; then gone", got);
}

// A clean-up never makes a pass over another folder, or over the very
// folder whose left-over journal it removes, look refused: a copy that
// sweeps over and over while another takes and lets go of the folder's
// lock, with a left-over journal of that folder put back each round.
TEST_F(FolderLockTest, ACleanUpBesideAStartingPassNeverRefusesIt) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, for places of the test's own";
  TestDir runLock, journals;
  ASSERT_EQ(0, chmod(runLock.path().c_str(), 01777));
  ASSERT_EQ(0, chmod(journals.path().c_str(), 0700));
  const std::string staleJournal = journals / (kOwnJournalPrefix + CFolderLock::Identity(Folder().c_str()));
  const std::string stop = area / "stop";
  const std::string got = WithRunLock(
      runLock.path(),
      [&] {
        const pid_t sweeper = fork();
        if (sweeper == 0) {
          while (!Exists(stop)) {
            MakeFile(staleJournal, Folder() + "/a\n");
            RemoveLeftOverLocksAndJournals();
          }
          _exit(0);
        }
        int refused = 0;
        for (int round = 0; round < 3000; ++round) {
          CFolderLock lock;
          if (lock.TryAcquire(Folder().c_str()) != CFolderLock::Take::taken) ++refused;
        }
        MakeFile(stop);
        int status = -1;
        waitpid(sweeper, &status, 0);
        return std::to_string(refused) + " of 3000 refused";
      },
      journals.path());
  EXPECT_EQ("0 of 3000 refused", got);
}

#endif

#ifdef _WIN32

std::string UserSidText() {
  HANDLE token = nullptr;
  char buffer[256];
  DWORD size = 0;
  char* text = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return std::string();
  const BOOL known = GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size);
  CloseHandle(token);
  if (!known || !ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &text)) return std::string();
  const std::string sid = text;
  LocalFree(text);
  return sid;
}

// The security of a kernel object as SDDL: its owner and its DACL.
std::string SecurityOf(HANDLE object) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(object, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr,
                      nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
    return "?";
  }
  char* text = nullptr;
  ULONG length = 0;
  std::string sddl = "?";
  if (ConvertSecurityDescriptorToStringSecurityDescriptorA(
          descriptor, SDDL_REVISION_1, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &text, &length)) {
    sddl = text;
    LocalFree(text);
  }
  LocalFree(descriptor);
  return sddl;
}

// The lock is a mutex in the namespace that every session shares (a
// scheduled task and the desktop meet there; Local\ is one per session),
// named by the user's SID, owned by the user and open to the user alone.
// A name that another user made first (another owner, or a DACL that
// refuses this user) is refused as another user's and never shared.
// (Wine runs every process in one session and as one user: the squats are
// made here with another owner's SID, which Wine lets any process set.)
TEST_F(FolderLockTest, TheLockIsAMutexOfAllSessionsThatOnlyTheUserOwnsAndOpens) {
  const std::string sid = UserSidText();
  ASSERT_FALSE(sid.empty());
  const std::string name = "Global\\Nomvane." + sid + ".Folder." + CFolderLock::Identity(Folder().c_str());
  {
    CFolderLock lock;
    ASSERT_STREQ("taken", TakeName(lock.TryAcquire(Folder().c_str())));
    HANDLE seen = OpenMutexA(READ_CONTROL | SYNCHRONIZE, FALSE, name.c_str());
    ASSERT_NE(nullptr, seen) << name;
    EXPECT_EQ("O:" + sid + "D:P(A;;GA;;;" + sid + ")", SecurityOf(seen));
    CloseHandle(seen);
  }
  struct Row {
    const char* name;
    std::string security;
  } rows[] = {
      {"another owner, open to everyone", "O:S-1-5-21-1-2-3-4D:P(A;;GA;;;WD)"},
      {"open to another user only", "O:S-1-5-21-1-2-3-4D:P(A;;GA;;;S-1-5-21-1-2-3-4)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(row.security.c_str(), SDDL_REVISION_1,
                                                                     &descriptor, nullptr));
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
    HANDLE squat = CreateMutexA(&attributes, FALSE, name.c_str());
    const DWORD made = GetLastError();
    LocalFree(descriptor);
    ASSERT_NE(nullptr, squat);
    // (A mutex of an earlier test in this process may still be open under
    // the name, when the folder got that test's file index again.)
    ASSERT_NE(static_cast<DWORD>(ERROR_ALREADY_EXISTS), made) << "the name was not free for the other user";
    CFolderLock lock;
    EXPECT_STREQ("unplaceable", TakeName(lock.TryAcquire(Folder().c_str())));
    EXPECT_EQ(CPlaceFault::Kind::foreign, lock.Fault().kind);
    EXPECT_EQ(name, lock.Fault().path);
    CloseHandle(squat);
  }
  CFolderLock lock;
  EXPECT_STREQ("taken", TakeName(lock.TryAcquire(Folder().c_str()))) << "the user's own once the name is free";
}

// A clean-up never makes a pass look refused, whichever of them comes
// first: a thread that sweeps over and over (a mutex held by another
// thread is met as another process's), with a left-over journal of the
// folder put back each round, beside takes and releases of its lock.
TEST_F(FolderLockTest, ACleanUpBesideAStartingPassNeverRefusesIt) {
  const std::string journal = temp / (kOwnJournalPrefix + CFolderLock::Identity(Folder().c_str()));
  std::atomic<bool> stop(false);
  std::thread sweeper([&] {
    while (!stop) {
      MakeFile(journal, Folder() + "\\a\r\n");
      RemoveLeftOverLocksAndJournals();
    }
  });
  int refused = 0;
  for (int round = 0; round < 1000; ++round) {
    CFolderLock lock;
    if (lock.TryAcquire(Folder().c_str()) != CFolderLock::Take::taken) ++refused;
  }
  stop = true;
  sweeper.join();
  EXPECT_EQ("0 of 1000 refused", std::to_string(refused) + " of 1000 refused");
}

#endif

}  // namespace
