// nomvane-cli stopped from outside, natively: Ctrl-C (SIGINT) or SIGTERM
// sent to a real process in the middle of a large pass, a dry run or an
// undo (at a condition: the pass's 20th rename, the dry run's first listed
// line on its pipe, or the undo's first note waiting on a full pipe), and SIGKILL at a chosen call (strace). A stopped run
// finishes the rename under way, ends its history entry, shows its counts
// so far, removes its journal and exits 130; what a killed run leaves of
// its own (its journal, its lock file) goes with the next run.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CliRun.h"
#include "FolderInvariant.h"
#include "FolderLock.h"
#include "TestDir.h"

namespace {

constexpr int kFiles = 1500;

// The command line's journal of a pass over `dir`, and its folder's lock
// file, in the user's places.
std::string JournalOf(const std::string& dir) {
  return "/tmp/nomvane-" + std::to_string(geteuid()) + "/nomvane-journal-" + CFolderLock::Identity(dir.c_str());
}
std::string LockFileOf(const std::string& dir) {
  return "/run/lock/nomvane-" + std::to_string(geteuid()) + "/folder-" + CFolderLock::Identity(dir.c_str()) + ".lock";
}

int CountStartingWith(const std::string& dir, const std::string& prefix) {
  int count = 0;
  for (const std::string& name : ListNames(dir)) count += name.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
  return count;
}

class CliInterruptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeDirectory(folder);
    MakeDirectory(state);
    // Far more listing than a pipe holds, so that the pass waits for its
    // reader in its middle.
    for (int i = 0; i < kFiles; ++i) {
      char name[96];
      std::snprintf(name, sizeof name, "IMG_%04d_with_a_name_long_enough_to_fill_a_pipe.jpg", i);
      MakeFile(folder + "/" + name, name);
    }
  }

  TestDir root;
  std::string folder = root / "folder";
  std::string state = root / "state";
  std::vector<std::string> env{"XDG_STATE_HOME=" + state};
};

TEST_F(CliInterruptTest, APassStoppedBySignalEndsItsRecordShowsItsCountsAndIsUndone) {
  if (access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is not installed (scripts/bootstrap.sh installs it)";
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal));
    FolderInvariant invariant(folder);
    // The signal at the pass's 20th rename (strace's inject): the pass
    // lists what it did after its renames, so no line of it can tell the
    // moment. (The leak check cannot run under a tracer.)
    std::vector<std::string> traced = env;
    traced.emplace_back("ASAN_OPTIONS=detect_leaks=0");
    const CliResult stopped =
        RunCliUnder({"/usr/bin/strace", "-f", "-o", "/dev/null", "-e", "trace=renameat2", "-e",
                     std::string("inject=renameat2:signal=") + (signal == SIGINT ? "SIGINT" : "SIGTERM") + ":when=20"},
                    {"--all", folder, "IMG", "pic"}, traced);
    ASSERT_TRUE(stopped.finished) << stopped.err;
    EXPECT_EQ(130, stopped.status) << stopped.err;
    const int renamed = CountStartingWith(folder, "pic_");
    EXPECT_GT(renamed, 0);
    EXPECT_LT(renamed, kFiles) << "stopped in its middle";
    EXPECT_TRUE(invariant.Holds(renamed, 0)) << "every rename finished, none half-made";
    // The counts so far, as the last lines of the listing.
    char counts[96];
    std::snprintf(counts, sizeof counts, "%-13s%5d\n%-13s%5d\n", "renamed:", renamed, "not renamed:", 0);
    const std::string out = stopped.out;
    EXPECT_EQ(std::string(counts), out.substr(out.size() > std::strlen(counts) ? out.size() - std::strlen(counts) : 0))
        << out.substr(out.size() > 200 ? out.size() - 200 : 0);
    EXPECT_NE(std::string::npos, stopped.err.find("nomvane-cli: interrupted: the rename under way was finished"))
        << stopped.err;
    EXPECT_FALSE(Exists(JournalOf(folder))) << "its journal goes";
    EXPECT_FALSE(Exists(LockFileOf(folder))) << "and so does its lock file";

    const CliResult history = RunCli({"--history"}, env);
    EXPECT_EQ(0, history.status) << history.err;
    EXPECT_EQ(std::string::npos, history.out.find("not ended")) << history.out;
    const CliResult undo = RunCli({"--undo", "--quiet", folder}, env);
    EXPECT_EQ(0, undo.status) << undo.err;
    EXPECT_TRUE(invariant.Holds(0, 0)) << "the undo brought the folder back exactly";
  }
}

// --atomic: Ctrl-C at the pass's 20th rename takes back the renames made,
// through the history, while the pass still holds the folder: the folder is
// exactly as before, every file is counted as not renamed, exit status 1,
// and the pass is undone already.
TEST_F(CliInterruptTest, AnAtomicPassStoppedBySignalTakesBackWhatItMade) {
  if (access("/usr/bin/strace", X_OK) != 0) GTEST_SKIP() << "strace is not installed (scripts/bootstrap.sh installs it)";
  FolderInvariant invariant(folder);
  std::vector<std::string> traced = env;
  traced.emplace_back("ASAN_OPTIONS=detect_leaks=0");
  const CliResult stopped =
      RunCliUnder({"/usr/bin/strace", "-f", "-o", "/dev/null", "-e", "trace=renameat2", "-e",
                   "inject=renameat2:signal=SIGINT:when=20"},
                  {"--atomic", "--quiet", folder, "IMG", "pic"}, traced);
  ASSERT_TRUE(stopped.finished) << stopped.err;
  EXPECT_EQ(1, stopped.status) << stopped.err;
  EXPECT_TRUE(invariant.Holds(0, -1)) << "taken back whole";
  char counts[96];
  std::snprintf(counts, sizeof counts, "%-13s%5d\n%-13s%5d\n", "renamed:", 0, "not renamed:", kFiles);
  EXPECT_EQ(std::string(counts), stopped.out);
  EXPECT_NE(std::string::npos, stopped.err.find("nomvane-cli: interrupted: --atomic took back the renames made"))
      << stopped.err;
  EXPECT_FALSE(Exists(JournalOf(folder))) << "its journal goes";
  const CliResult undo = RunCli({"--undo", "--quiet", folder}, env);
  EXPECT_EQ(2, undo.status) << "nothing is left to undo: " << undo.err;
}

TEST_F(CliInterruptTest, ADryRunStopsTooAndRenamesNothing) {
  FolderInvariant invariant(folder);
  const CliResult stopped = RunCliInterrupted({"--dry-run", "--all", folder, "IMG", "pic"}, env, SIGINT);
  ASSERT_TRUE(stopped.finished) << stopped.err;
  EXPECT_EQ(130, stopped.status) << stopped.err;
  EXPECT_LT(std::count(stopped.out.begin(), stopped.out.end(), '\n'), kFiles) << "stopped in its middle";
  EXPECT_TRUE(invariant.Holds(0, 0));
  EXPECT_FALSE(Exists(LockFileOf(folder)));
}

// An undo lists its steps when it has moved them all, but tells which pass
// it undoes first: it is interrupted while it waits to write that note,
// before it moves anything, and ends its record; the next undo moves all.
TEST_F(CliInterruptTest, AnUndoStoppedBySignalEndsItsRecordAndTheNextUndoFinishesIt) {
  FolderInvariant invariant(folder);
  ASSERT_EQ(0, RunCli({"--quiet", "--all", folder, "IMG", "pic"}, env).status);
  const CliResult stopped = RunCliInterruptedAtItsFirstNote({"--undo", folder}, env, SIGINT);
  ASSERT_TRUE(stopped.finished) << stopped.err;
  EXPECT_EQ(130, stopped.status) << stopped.err;
  EXPECT_NE(std::string::npos, stopped.err.find("interrupted: the rename under way was finished and nothing more is moved"))
      << stopped.err;
  EXPECT_EQ(kFiles, CountStartingWith(folder, "pic_")) << "nothing moved after the interruption";
  const CliResult history = RunCli({"--history"}, env);
  EXPECT_EQ(std::string::npos, history.out.find("not ended")) << history.out;
  const CliResult rest = RunCli({"--undo", "--quiet", folder}, env);
  EXPECT_EQ(0, rest.status) << rest.err;
  EXPECT_TRUE(invariant.Holds(0, 0)) << "the folder back exactly";
}

// A pass killed in its middle (SIGKILL at its 20th rename) leaves its
// lock file (and no journal: the plan keeps none; one is put there as a
// killed live walk leaves it); the next run of the program, over another
// folder, removes both, and the undo still brings the folder back. Every
// run sees places of the test's own as the user's (a mount namespace of
// its own over /run/lock and /tmp/nomvane-UID), so that no other run of
// the machine cleans up first.
TEST_F(CliInterruptTest, WhatAKilledPassLeftGoesWithTheNextRun) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, for places of the test's own";
  TestDir runLock, journals;
  ASSERT_EQ(0, chmod(runLock.path().c_str(), 01777));
  ASSERT_EQ(0, chmod(journals.path().c_str(), 0700));
  const std::string uid = std::to_string(geteuid());
  mkdir(("/tmp/nomvane-" + uid).c_str(), 0700);  // the mount point (there already after any run)
  const auto inOwnPlaces = [&](const std::string& before) {
    return std::vector<std::string>{"/usr/bin/unshare", "--mount", "--propagation", "private", "/bin/sh", "-c",
                                    "mount --bind '" + runLock.path() + "' /run/lock && mount --bind '" +
                                        journals.path() + "' /tmp/nomvane-" + uid + " && exec " + before +
                                        " \"$0\" \"$@\""};
  };
  const std::string identity = CFolderLock::Identity(folder.c_str());
  const std::string journal = journals / ("nomvane-journal-" + identity);
  const std::string lockFile = runLock / ("nomvane-" + uid + "/folder-" + identity + ".lock");
  FolderInvariant invariant(folder);
  const CliResult killed = RunCliUnder(
      inOwnPlaces("/usr/bin/strace -f -o /dev/null -e trace=renameat2 -e inject=renameat2:signal=SIGKILL:when=20"),
      {"--quiet", "--all", folder, "IMG", "pic"}, env);
  (void)killed;
  EXPECT_EQ(19, CountStartingWith(folder, "pic_")) << "killed at its 20th rename";
  EXPECT_FALSE(Exists(journal)) << "a planned pass keeps no journal";
  EXPECT_TRUE(Exists(lockFile)) << "the killed pass's lock file is left";
  // As a killed live walk leaves its journal (an earlier version's pass).
  MakeFile(journal, folder + "/pic_1.jpg\n");
  TestDir other;
  MakeFile(other / "IMG_1.jpg", "1");
  FolderInvariant otherInvariant(other.path());
  EXPECT_EQ(0, RunCliUnder(inOwnPlaces(""), {"--quiet", "--dry-run", other.path(), "IMG", "pic"}, env).status);
  EXPECT_TRUE(otherInvariant.Holds(0, 0));
  EXPECT_FALSE(Exists(journal)) << "the next run removed the journal";
  EXPECT_FALSE(Exists(lockFile)) << "and the lock file";
  EXPECT_EQ(0, RunCliUnder(inOwnPlaces(""), {"--undo", "--quiet", folder}, env).status);
  EXPECT_TRUE(invariant.Holds(0, 0));
}

}  // namespace
