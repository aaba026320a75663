// One pass over a folder at a time, as users meet it: nomvane-cli run as
// its own processes, natively and under Wine, one of them held in the
// middle of its pass by its own listing (a pipe that nobody reads yet), the
// others started meanwhile with the same or another temporary directory,
// over the same folder or another. Passes over one folder never interleave,
// passes over different folders run at once, and a dry run is never
// refused and takes no part in a running pass's journal.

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


// The run's temporary directory, and on POSIX no per-session runtime
// directory: the user's own place then lies under the temporary directory
// and the locks' in /tmp, the case in which two temporary directories could
// part two passes over one folder.
std::vector<std::string> TempEnvironment(const std::string& dir) {
  if (kWindows) return {"TMP=" + dir, "TEMP=" + dir};
  return {"TMPDIR=" + dir, "XDG_RUNTIME_DIR"};
}

const Said kBusy = {"another copy of Nomvane is running a pass over", u8"多重実行エラー"};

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
  TestDir tempA;
  TestDir tempB;
  int heldFiles = 0;
};

TEST_F(CliLockTest, OnePassPerFolderWhateverTheTemporaryDirectoryAndOtherFoldersRunBeside) {
  FolderInvariant held(Held());
  FolderInvariant other(Other());
  HeldCli first({"--all", Held(), "IMG", "pic"}, TempEnvironment(tempA.path()));
  ASSERT_TRUE(WaitUntil([&] { return AnyNameStartsWith(Held(), "pic_"); })) << "the first pass never began";
  // The running pass's own journal, in the user's place under its
  // temporary directory.
  std::string journal = tempA.path() + kPathSeparator;
#ifndef _WIN32
  journal += "nomvane-" + std::to_string(geteuid()) + "/";
#endif
  journal += "nomvane-journal-" + CFolderLock::Identity(Held().c_str());
  EXPECT_TRUE(Exists(journal)) << journal;

  struct Row {
    const char* name;
    std::vector<std::string> args;
    std::string temp;
    int status;
    const Said* err;  // what standard error holds, if anything
  } rows[] = {
      {"the same folder from another temporary directory", {Held(), "IMG", "photo"}, tempB.path(), 3, &kBusy},
      {"the same folder spelled another way", {Held() + kPathSeparator + ".", "IMG", "photo"}, tempA.path(), 3,
       &kBusy},
      {"a dry run over the same folder, refused as the pass is", {"--dry-run", Held(), "IMG", "photo"}, tempA.path(), 3,
       &kBusy},
      {"another folder with the same temporary directory", {Other(), "IMG", "pic"}, tempA.path(), 0, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const CliResult result = RunCli(row.args, TempEnvironment(row.temp));
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(row.status, result.status) << result.err;
    if (row.err) {
      EXPECT_NE(std::string::npos, result.err.find((*row.err)())) << result.err;
    }
  }
  EXPECT_FALSE(AnyNameStartsWith(Held(), "photo")) << "nothing renamed over the running pass";
  EXPECT_TRUE(Exists(journal)) << "the running pass keeps its journal, whatever ran beside it";

  const CliResult& done = first.Finish();
  EXPECT_EQ(0, done.status) << done.err;
  EXPECT_TRUE(held.Holds(heldFiles, 0)) << "every file renamed exactly once";
  EXPECT_TRUE(other.Holds(2, 0));
  EXPECT_EQ(std::vector<std::string>{}, LeftIn(tempA.path())) << "no journal left behind";
  EXPECT_EQ(std::vector<std::string>{}, LeftIn(tempB.path()));
}

// Two passes started together over one folder, with different temporary
// directories: either one is refused and every file is renamed once, or
// they ran one after the other and every file is renamed twice; never a
// mix ("IMG" -> "IMG_" once per pass that renamed it).
TEST_F(CliLockTest, TwoPassesStartedTogetherNeverShareAFolder) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    TestDir dir;
    const int files = kWindows ? 200 : 2000;
    for (int i = 0; i < files; ++i) MakeFile(dir / ("IMG" + std::to_string(i)), std::to_string(i));
    CliResult results[2];
    std::thread second([&] { results[1] = RunCli({"--quiet", dir.path(), "IMG", "IMG_"}, TempEnvironment(tempB.path())); });
    results[0] = RunCli({"--quiet", dir.path(), "IMG", "IMG_"}, TempEnvironment(tempA.path()));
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
  }
}

#ifndef _WIN32

// Runs `command` through the shell as another user (nobody).
int AsNobody(const std::string& command) {
  return std::system(("setpriv --reuid=65534 --regid=65534 --clear-groups sh -c '" + command + "'").c_str());
}

// In a temporary directory that every user shares, as /tmp is, another
// user can take the directory's lock and leave a journal of the window's
// name there: neither blocks this user's pass, and the pass's own journal
// lies where the other user cannot read it.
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
  HeldCli pass({"--all", Held(), "IMG", "pic"}, TempEnvironment(shared.path()));
  ASSERT_TRUE(WaitUntil([&] { return AnyNameStartsWith(Held(), "pic_") || !AnyNameStartsWith(Held(), "IMG_"); }));
  // The pass's journal, in the user's own place under the shared directory.
  const std::string place = shared / ("nomvane-" + std::to_string(geteuid()));
  struct stat st;
  ASSERT_EQ(0, lstat(place.c_str(), &st)) << "the pass runs";
  EXPECT_EQ(0700u, st.st_mode & 07777u);
  EXPECT_EQ(1u, ListNames(place).size()) << "its journal";
  EXPECT_NE(0, AsNobody("ls " + place + " || exit 1; cat " + place + "/* >/dev/null")) << "read by another user";

  const CliResult& done = pass.Finish();
  EXPECT_EQ(0, done.status) << done.err;
  EXPECT_TRUE(held.Holds(heldFiles, 0));
  EXPECT_EQ(std::vector<std::string>{}, ListNames(place)) << "the journal goes with the pass";
}

#endif

}  // namespace
