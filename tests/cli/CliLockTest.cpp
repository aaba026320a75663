// One pass over a folder at a time, as users meet it: nomvane-cli run as
// its own processes, natively and under Wine, one of them held in the
// middle of its pass by its own listing (a pipe that nobody reads yet), the
// others started meanwhile from the same or another environment (every
// variable that names a folder of the user's), over the same folder or
// another. Passes over one folder never interleave, whatever the
// environment says, and passes over different folders run at once.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "CliFixture.h"
#include "FolderInvariant.h"
#include "FolderLock.h"
#include "System.h"
#include "TestDir.h"

#ifndef _WIN32
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#endif

namespace {


// The variables that could part two runs of one user: the temporary folder,
// the per-session runtime folder, the home and the state folder that holds
// the history (Windows: the temporary folder and the local application
// data). Each run here gets them all, pointed at folders of its own tag
// under `base`; `removed` names the ones it goes without.
std::vector<std::string> SplitEnvironment(const std::string& base, const std::string& tag,
                                          const std::vector<std::string>& removed = {}) {
  const std::vector<std::string> names =
      kWindows ? std::vector<std::string>{"TMP", "TEMP", "LOCALAPPDATA"}
               : std::vector<std::string>{"TMPDIR", "XDG_RUNTIME_DIR", "HOME", "XDG_STATE_HOME"};
  std::vector<std::string> env;
  for (const std::string& name : names) {
    const bool gone = std::find(removed.begin(), removed.end(), name) != removed.end();
    const std::string dir = base + kPathSeparator + tag + "-" + name;
    if (!gone && !IsDirectory(dir)) MakeDirectory(dir);
    env.push_back(gone ? name : name + "=" + dir);
  }
  return env;
}

// The same environment with one variable pointed elsewhere.
std::vector<std::string> Changed(std::vector<std::string> env, const std::string& name, const std::string& value) {
  for (std::string& entry : env) {
    if (entry.compare(0, name.size() + 1, name + "=") == 0 || entry == name) entry = value.empty() ? name : name + "=" + value;
  }
  return env;
}

// Where the command line keeps the journal of a pass over `dir`: never in
// a folder that the environment names on POSIX (/tmp/nomvane-UID), in the
// temporary folder of the run on Windows.
std::string JournalOf(const std::string& dir, const std::string& runTemp) {
  const std::string name = "nomvane-journal-" + CFolderLock::Identity(dir.c_str());
#ifdef _WIN32
  return runTemp + kPathSeparator + name;
#else
  (void)runTemp;
  return "/tmp/nomvane-" + std::to_string(geteuid()) + "/" + name;
#endif
}

const Said kBusy = {"another copy of Nomvane is running a pass over", u8"多重実行エラー"};
const Said kUndoBusy = {"another copy of Nomvane is renaming in", u8"別のNomvaneが"};

bool AnyNameStartsWith(const std::string& dir, const std::string& prefix) {
  for (const std::string& name : ListNames(dir)) {
    if (name.compare(0, prefix.size(), prefix) == 0) return true;
  }
  return false;
}

class CliLockTest : public CliFixture {
 protected:
  void SetUp() override {
    SetEnvironment("XDG_RUNTIME_DIR", "");
    MakeDirectory(area / "held");
    MakeDirectory(area / "other");
    // Far more listing than a pipe holds (Linux pipes hold 64 KiB).
    const int files = kWindows ? 300 : 1500;
    for (int i = 0; i < files; ++i) {
      char name[80];
      std::snprintf(name, sizeof name, "IMG_%04d_with_a_name_long_enough_to_fill_a_pipe.jpg", i);
      MakeFile(Held() + kPathSeparator + name, name);
    }
    for (const char* name : {"IMG_1.jpg", "IMG_2.jpg"}) MakeFile((area / "other") + kPathSeparator + name, name);
    heldFiles = files;
  }
  std::string Held() const { return area / "held"; }
  std::string Other() const { return area / "other"; }
  // Everything in a temporary directory once the passes have ended: at most
  // the user's own place, empty.
  static std::vector<std::string> LeftIn(const std::string& dir) {
    std::vector<std::string> left;
    for (const std::string& name : ListNames(dir)) {
      const std::string path = dir + kPathSeparator + name;
      if (name.compare(0, 8, "nomvane-") == 0 && IsDirectory(path)) {
        for (const std::string& inside : ListNames(path)) left.push_back(name + kPathSeparator + inside);
      } else if (!kWindows || name.compare(0, 8, "nomvane-") == 0 || name == "_____tmp_____") {
        left.push_back(name);
      }
    }
    return left;
  }

  TestDir area;
  TestDir envs;
  int heldFiles = 0;
};

TEST_F(CliLockTest, OnePassPerFolderWhateverTheEnvironmentSaysAndOtherFoldersRunBeside) {
  FolderInvariant held(Held());
  FolderInvariant other(Other());
  const std::vector<std::string> envA = SplitEnvironment(envs.path(), "a");
  const std::vector<std::string> envB = SplitEnvironment(envs.path(), "b");
  const std::string tempOfA = envs / (kWindows ? "a-TMP" : "a-TMPDIR");
  HeldCli first({"--all", Held(), "IMG", "pic"}, envA);
  ASSERT_TRUE(WaitUntil([&] { return AnyNameStartsWith(Held(), "pic_"); })) << "the first pass never began";
  // The plan lists the folder once: nothing of the pass's is kept in a
  // journal for anything beside it to find or remove.
  const std::string journal = JournalOf(Held(), tempOfA);
  EXPECT_FALSE(Exists(journal)) << journal;

  // The first run's environment with one thing changed, or the other
  // run's whole; each time a pass (or an undo of the running pass, which
  // finds it in the same history) over the same folder.
  const std::string elsewhere = envs / "elsewhere";
  MakeDirectory(elsewhere);
  struct Row {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> env;
    int status;
    const Said* err;  // what standard error holds, if anything
  } rows[] = {
      {"the same environment", {Held(), "IMG", "photo"}, envA, 3, &kBusy},
      {"the same folder spelled another way", {Held() + kPathSeparator + ".", "IMG", "photo"}, envA, 3, &kBusy},
      {"another environment, every variable", {Held(), "IMG", "photo"}, envB, 3, &kBusy},
      {"another temporary folder", {Held(), "IMG", "photo"},
       Changed(Changed(envA, kWindows ? "TEMP" : "TMPDIR", elsewhere), "TMP", kWindows ? elsewhere : ""), 3, &kBusy},
#ifndef _WIN32
      {"no runtime folder (a cron job)", {Held(), "IMG", "photo"}, Changed(envA, "XDG_RUNTIME_DIR", ""), 3, &kBusy},
      {"another runtime folder", {Held(), "IMG", "photo"}, Changed(envA, "XDG_RUNTIME_DIR", elsewhere), 3, &kBusy},
      {"another home, no state folder", {Held(), "IMG", "photo"},
       Changed(Changed(envA, "HOME", elsewhere), "XDG_STATE_HOME", ""), 3, &kBusy},
      {"an undo of the running pass without the runtime folder", {"--undo", Held()},
       Changed(Changed(envA, "XDG_RUNTIME_DIR", ""), "TMPDIR", elsewhere), 3, &kUndoBusy},
#endif
      {"another state folder", {Held(), "IMG", "photo"},
       Changed(envA, kWindows ? "LOCALAPPDATA" : "XDG_STATE_HOME", elsewhere), 3, &kBusy},
      {"a dry run over the same folder, refused as the pass is", {"--dry-run", Held(), "IMG", "photo"}, envB, 3,
       &kBusy},
      {"another folder from another environment", {Other(), "IMG", "pic"}, envB, 0, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const CliResult result = RunCli(row.args, row.env);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(row.status, result.status) << result.err;
    if (row.err) {
      EXPECT_NE(std::string::npos, result.err.find((*row.err)())) << result.err;
    }
  }
  EXPECT_FALSE(AnyNameStartsWith(Held(), "photo")) << "nothing renamed over the running pass";
  EXPECT_FALSE(Exists(journal)) << "nothing that ran beside the pass left a journal of its folder";

  const CliResult& done = first.Finish();
  EXPECT_EQ(0, done.status) << done.err;
  EXPECT_TRUE(held.Holds(heldFiles, 0)) << "every file renamed exactly once";
  EXPECT_TRUE(other.Holds(2, 0));
  EXPECT_FALSE(Exists(journal)) << "no journal left behind";
  // Nothing of the program's own in the folders that the environment names.
  for (const char* tag : {"a", "b"}) {
    for (const std::string& name : ListNames(envs.path())) {
      if (name.compare(0, 2, std::string(tag) + "-") != 0 || name.find("STATE") != std::string::npos ||
          name.find("APPDATA") != std::string::npos || name.find("HOME") != std::string::npos) {
        continue;
      }
      EXPECT_EQ(std::vector<std::string>{}, LeftIn(envs / name)) << name;
    }
  }
}

// Two passes started together over one folder, from environments that
// differ in every variable: either one is refused and every file is
// renamed once, or they ran one after the other and every file is renamed
// twice; never a mix ("IMG" -> "IMG_" once per pass that renamed it).
TEST_F(CliLockTest, TwoPassesStartedTogetherNeverShareAFolder) {
  const std::vector<std::string> envA = SplitEnvironment(envs.path(), "a");
  const std::vector<std::string> envB =
      SplitEnvironment(envs.path(), "b", kWindows ? std::vector<std::string>{} : std::vector<std::string>{"XDG_RUNTIME_DIR"});
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    TestDir dir;
    const int files = kWindows ? 200 : 2000;
    for (int i = 0; i < files; ++i) MakeFile(dir / ("IMG" + std::to_string(i)), std::to_string(i));
    FolderInvariant invariant(dir.path());
    CliResult results[2];
    std::thread second([&] { results[1] = RunCli({"--quiet", dir.path(), "IMG", "IMG_"}, envB); });
    results[0] = RunCli({"--quiet", dir.path(), "IMG", "IMG_"}, envA);
    second.join();
    int ran = 0;
    for (const CliResult& result : results) {
      ASSERT_TRUE(result.finished);
      ASSERT_TRUE(result.status == 0 || result.status == 3) << result.status << " " << result.err;
      ran += result.status == 0 ? 1 : 0;
    }
    ASSERT_GE(ran, 1);
    int wrong = 0;
    for (const std::string& name : ListNames(dir.path())) {
      const std::string expected = "IMG" + std::string(static_cast<size_t>(ran), '_') + ReadWholeFile(dir / name);
      if (name != expected) ++wrong;
    }
    EXPECT_EQ(0, wrong) << "files renamed by both passes at once, with " << ran << " pass(es) done";
    EXPECT_TRUE(invariant.Holds(files, 0));
  }
}

#ifndef _WIN32

// Runs `command` through the shell as another user (nobody).
int AsNobody(const std::string& command) {
  return std::system(("setpriv --reuid=65534 --regid=65534 --clear-groups sh -c '" + command + "'").c_str());
}

// In a temporary directory that every user shares, as /tmp is, another
// user can take the directory's lock and leave a journal of the window's
// name there: neither blocks this user's pass, which keeps nothing in that
// directory, and whose own place the other user cannot enter.
TEST_F(CliLockTest, AnotherUserCanNeitherBlockAPassNorReadItsJournal) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to be another user";
  TestDir shared;
  ASSERT_EQ(0, chmod(shared.path().c_str(), 01777));
  ASSERT_EQ(0, chmod(area.path().c_str(), 0755));
  ASSERT_EQ(0, AsNobody("touch " + shared.path() + "/_____tmp_____"));
  // The other user holds the directory's lock for as long as its standard
  // input stays open.
  const std::unique_ptr<FILE, int (*)(FILE*)> holder(
      popen(("setpriv --reuid=65534 --regid=65534 --clear-groups flock " + shared.path() + " cat").c_str(), "w"),
      pclose);
  ASSERT_NE(nullptr, holder.get());
  ASSERT_TRUE(WaitUntil([&] { return std::system(("flock -n " + shared.path() + " true").c_str()) != 0; }))
      << "the other user never took the lock";

  FolderInvariant held(Held());
  HeldCli pass({"--all", Held(), "IMG", "pic"}, std::vector<std::string>{"TMPDIR=" + shared.path()});
  ASSERT_TRUE(WaitUntil([&] { return AnyNameStartsWith(Held(), "pic_") || !AnyNameStartsWith(Held(), "IMG_"); }));
  // The pass's journal, in the user's own place, which is not in the
  // shared directory that TMPDIR names (nothing of the pass's is made
  // there).
  const std::string journal = JournalOf(Held(), shared.path());
  const std::string place = journal.substr(0, journal.rfind('/'));
  struct stat st;
  ASSERT_EQ(0, lstat(place.c_str(), &st)) << "the pass runs";
  EXPECT_EQ(0700u, st.st_mode & 07777u);
  EXPECT_FALSE(Exists(journal)) << "a planned pass keeps no journal";
  EXPECT_NE(0, AsNobody("ls " + place)) << "entered by another user";
  EXPECT_EQ(std::vector<std::string>{"_____tmp_____"}, ListNames(shared.path()));

  const CliResult& done = pass.Finish();
  EXPECT_EQ(0, done.status) << done.err;
  EXPECT_TRUE(held.Holds(heldFiles, 0));
  EXPECT_FALSE(Exists(journal));
}

// Another user made the user's place for locks first (/run/lock is a
// folder that every user may write in): a pass and an undo are refused,
// rename nothing, and say whose entry stands where and what to do. The run
// sees a /run/lock of the test's own, in a mount namespace of its own, so
// that no other run of the machine meets the other user's entry.
TEST_F(CliLockTest, APlaceThatAnotherUserMadeFirstIsToldAsTheirs) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to be another user and to mount";
  TestDir runLock, state;
  ASSERT_EQ(0, chmod(runLock.path().c_str(), 01777));
  const std::string place = "/run/lock/nomvane-" + std::to_string(geteuid());
  ASSERT_EQ(0, AsNobody("mkdir -m 700 " + runLock / ("nomvane-" + std::to_string(geteuid()))));
  const std::vector<std::string> env = {"XDG_STATE_HOME=" + state.path()};
  const std::vector<std::string> seesTheSquat = {
      "/usr/bin/unshare", "--mount", "--propagation", "private", "/bin/sh", "-c",
      "mount --bind '" + runLock.path() + "' /run/lock && exec \"$0\" \"$@\""};
  // A pass to undo, made beside the real /run/lock.
  ASSERT_EQ(0, RunCli({"--quiet", Other(), "IMG", "pic"}, env).status);
  FolderInvariant other(Other());
  const std::string told = "nomvane-cli: '" + place +
                           "' belongs to another user, who made it first where Nomvane keeps your own locks and "
                           "journals; nothing was renamed. Ask that user or an administrator to remove it\n";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{Other(), "pic", "photo"}, std::vector<std::string>{"--undo", Other()}}) {
    SCOPED_TRACE(args[0]);
    const CliResult result = RunCliUnder(seesTheSquat, args, env);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(3, result.status);
    EXPECT_NE(std::string::npos, result.err.find(told)) << result.err;
  }
  EXPECT_TRUE(other.Holds(0, 0)) << "nothing renamed or moved back";
}

// Nomvane's own folders of locks and journals hold no files of the user's:
// a pass over one is refused, and a recursive run passes over one with a
// note (renaming a lock file would let two passes over one folder meet no
// more). The runs see a /run/lock of the test's own.
TEST_F(CliLockTest, TheProgramsOwnPlacesAreNoFoldersToRenameIn) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to mount";
  TestDir runLock;
  ASSERT_EQ(0, chmod(runLock.path().c_str(), 01777));
  const std::string name = "nomvane-" + std::to_string(geteuid());
  MakeDirectory(runLock / name);
  ASSERT_EQ(0, chmod((runLock / name).c_str(), 0700));
  MakeFile(runLock / name + "/IMG_planted.lock", "planted");
  MakeFile(runLock / "IMG_1.jpg", "1");
  const std::vector<std::string> seesTheTestsRunLock = {
      "/usr/bin/unshare", "--mount", "--propagation", "private", "/bin/sh", "-c",
      "mount --bind '" + runLock.path() + "' /run/lock && exec \"$0\" \"$@\""};
  const CliResult pass = RunCliUnder(seesTheTestsRunLock, {"/run/lock/" + name, "IMG", "pic"}, {});
  EXPECT_EQ(2, pass.status) << pass.err;
  EXPECT_EQ("nomvane-cli: '/run/lock/" + name +
                "' is Nomvane's own folder of locks and journals; its files are not renamed\n",
            pass.err);
  const CliResult tree = RunCliUnder(seesTheTestsRunLock, {"-R", "/run/lock", "IMG", "pic"}, {});
  EXPECT_EQ(0, tree.status) << tree.err;
  EXPECT_NE(std::string::npos, tree.err.find("nomvane-cli: " + name +
                                             ": Nomvane's own folder of locks and journals; passed over\n"))
      << tree.err;
  EXPECT_TRUE(Exists(runLock / "pic_1.jpg")) << "the user's file is renamed";
  EXPECT_TRUE(Exists(runLock / name + "/IMG_planted.lock")) << "the program's own is not";
}

#endif

}  // namespace
