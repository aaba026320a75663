// nomvane-cli killed for real (SIGKILL) in the middle of a pass or a dry
// run, then undone: the folder holds exactly the names and contents it held
// before, and no probe file of the killed run is left. Two ways of choosing
// the moment: every call that changes the disk, one run a call (strace ends
// the process at the N-th call of that kind, for every N of a small pass;
// no seam in the program), and random moments of longer passes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CliFixture.h"
#include "LinuxState.h"
#include "TestDir.h"

namespace {

// Each trial has a world of its own besides the fixture's.
class CliKill : public CliFixture {};

const char kStrace[] = "/usr/bin/strace";
// The calls at which the disk can change, or a probe's file can come or go.
const char kDiskCalls[] = "openat,linkat,unlink,renameat2,write,pwrite64,ftruncate,fallocate,fsync,close";

using Snapshot = std::map<std::string, std::string>;

Snapshot Take(const std::string& dir) {
  Snapshot names;
  for (const std::string& name : ListNames(dir)) names[name] = ReadWholeFile(dir + "/" + name);
  return names;
}

std::string Describe(const Snapshot& snapshot) {
  std::string text;
  for (const auto& entry : snapshot) text += entry.first + "=" + entry.second + " ";
  return text;
}

// One trial's world: the folder, and a history and probe place of its own.
struct Trial {
  TestDir root;
  std::string folder = root / "folder";
  std::string state = root / "state";
  std::vector<std::string> env{"XDG_STATE_HOME=" + state};

  explicit Trial(int files) {
    MakeDirectory(folder);
    MakeDirectory(state);
    for (int i = 0; i < files; ++i) {
      const std::string name = "f" + std::to_string(i) + "_IMG.txt";
      MakeFile(folder + "/" + name, name);
    }
  }
};

struct Row {
  const char* what;
  std::vector<std::string> options;  // after DIR SEARCH REPLACEMENT
  bool renames;  // the run renames: it calls renameat2
};

const Row kRows[] = {
    {"pass", {"--all", "--quiet"}, true},
    {"dry run", {"--all", "--quiet", "--dry-run"}, false},
};

// strace's summary: the calls of each kind the run made.
std::map<std::string, int> CountCalls(const std::string& summary) {
  std::map<std::string, int> calls;
  std::istringstream in(summary);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::vector<std::string> words;
    for (std::string word; fields >> word;) words.push_back(word);
    if (words.size() >= 5 && words.back() != "total" && words.back() != "syscall") {
      calls[words.back()] = std::atoi(words[3].c_str());
    }
  }
  return calls;
}

// The small pass: files to rename, one whose new name is taken (found by
// the probe's lookup after the refused rename), and, where the flag can be
// set, one that cannot be renamed although its new name is free: the probe
// then creates and removes its file, and the pass ends with the file error.
struct SmallPass : Trial {
  std::unique_ptr<FileFlag> frozen;
  SmallPass() : Trial(3) {
    MakeFile(folder + "/f2_pic.txt", "taken");
    MakeFile(folder + "/x_IMG.txt", "x_IMG.txt");
    frozen = std::make_unique<FileFlag>(folder + "/x_IMG.txt", 'i');
  }
};

TEST_F(CliKill, KilledAtEveryCallThatChangesTheDiskAndUndoneLeavesTheFolderAsItWas) {
  if (access(kStrace, X_OK) != 0) GTEST_SKIP() << "strace is not installed (scripts/bootstrap.sh installs it)";
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.what);
    std::map<std::string, int> calls;
    {
      SmallPass counting;
      const std::string summary = counting.root / "calls";
      std::vector<std::string> args{counting.folder, "IMG", "pic"};
      args.insert(args.end(), row.options.begin(), row.options.end());
      const CliResult run =
          RunCliUnder({kStrace, "-f", "-c", "-o", summary, "-e", std::string("trace=") + kDiskCalls}, args, counting.env);
      ASSERT_TRUE(run.finished) << run.err;
      calls = CountCalls(ReadWholeFile(summary));
      if (row.renames) {
        ASSERT_GT(calls["renameat2"], 0) << "the run made none of the calls it should";
      } else {
        // (The one removal is the folder's lock file's, in the user's own place.)
        EXPECT_EQ(0, calls["renameat2"] + calls["linkat"]) << "a dry run renames nothing and makes no probe";
      }
    }
    for (const auto& call : calls) {
      for (int n = 1; n <= call.second; ++n) {
        SCOPED_TRACE(call.first + " #" + std::to_string(n));
        SmallPass trial;
        const Snapshot before = Take(trial.folder);
        std::vector<std::string> args{trial.folder, "IMG", "pic"};
        args.insert(args.end(), row.options.begin(), row.options.end());
        const CliResult killed = RunCliUnder({kStrace, "-f", "-o", "/dev/null", "-e", "trace=" + call.first, "-e",
                                              "inject=" + call.first + ":signal=SIGKILL:when=" + std::to_string(n)},
                                             args, trial.env);
        // Killed, or ended by itself where the N-th call came after the
        // pass's end: either way the run is over.
        (void)killed;
        const CliResult undo = RunCli({"--undo", "--quiet", trial.folder}, trial.env);
        ASSERT_TRUE(undo.finished) << undo.err;
        const Snapshot after = Take(trial.folder);
        EXPECT_EQ(before, after) << "before: " << Describe(before) << "\nafter:  " << Describe(after)
                                 << "\nundo said: " << undo.err;
        if (HasFailure()) return;
      }
    }
  }
}

// A plan that holds a chain (xyz -> yzx -> zxy) and a cycle (abc -> bca ->
// cab -> abc, through a stand-in), killed at every call that changes the
// disk, and then undone until the history has nothing left to undo: the
// folder is exactly as before, no stand-in left.
TEST_F(CliKill, PlanWithAChainAndACycleKilledAtEveryCallIsUndoneWhole) {
  if (access(kStrace, X_OK) != 0) GTEST_SKIP() << "strace is not installed (scripts/bootstrap.sh installs it)";
  struct Plan : Trial {
    Plan() : Trial(0) {
      for (const char* name : {"abc", "bca", "cab", "xyz", "yzx"}) MakeFile(folder + "/" + name, name);
    }
  };
  const auto args = [](const Plan& plan) {
    return std::vector<std::string>{"--regex", "--quiet", plan.folder, "^(.)(.)(.)$", "$2$3$1"};
  };
  std::map<std::string, int> calls;
  {
    Plan counting;
    const std::string summary = counting.root / "calls";
    const CliResult run =
        RunCliUnder({kStrace, "-f", "-c", "-o", summary, "-e", std::string("trace=") + kDiskCalls}, args(counting),
                    counting.env);
    // (Its status is the sanitizer's under strace, not the run's.)
    ASSERT_TRUE(run.finished) << run.err;
    EXPECT_EQ((Snapshot{{"abc", "cab"}, {"bca", "abc"}, {"cab", "bca"}, {"yzx", "xyz"}, {"zxy", "yzx"}}),
              Take(counting.folder));
    calls = CountCalls(ReadWholeFile(summary));
    ASSERT_EQ(6, calls["renameat2"]) << "two for the chain, four for the cycle";
  }
  for (const auto& call : calls) {
    for (int n = 1; n <= call.second; ++n) {
      SCOPED_TRACE(call.first + " #" + std::to_string(n));
      Plan trial;
      const Snapshot before = Take(trial.folder);
      const CliResult killed = RunCliUnder({kStrace, "-f", "-o", "/dev/null", "-e", "trace=" + call.first, "-e",
                                            "inject=" + call.first + ":signal=SIGKILL:when=" + std::to_string(n)},
                                           args(trial), trial.env);
      (void)killed;
      std::string said;
      for (int undos = 0; undos < 3; ++undos) {
        const CliResult undo = RunCli({"--undo", "--quiet", trial.folder}, trial.env);
        ASSERT_TRUE(undo.finished) << undo.err;
        said += undo.err;
        if (undo.status != 0) break;
      }
      const Snapshot after = Take(trial.folder);
      EXPECT_EQ(before, after) << "before: " << Describe(before) << "\nafter:  " << Describe(after)
                               << "\nundo said: " << said;
      if (HasFailure()) return;
    }
  }
}

// A recursive run with --dirs: the files of two folders swapped, then the
// two folders themselves by their parent's batch, each swap through a
// stand-in, killed at every call that changes the disk and then undone
// until the history has nothing left to undo: the tree is exactly as
// before, no stand-in left, whichever folder's part the kill cut short.
TEST_F(CliKill, RecursiveRunWithFoldersKilledAtEveryCallIsUndoneWhole) {
  if (access(kStrace, X_OK) != 0) GTEST_SKIP() << "strace is not installed (scripts/bootstrap.sh installs it)";
  struct Tree : Trial {
    Tree() : Trial(0) {
      MakeDirectory(folder + "/ab");
      MakeDirectory(folder + "/ba");
      for (const char* name : {"ab/ab", "ab/ba", "ba/ab", "ab.txt"}) MakeFile(folder + "/" + name, name);
    }
  };
  const auto args = [](const Tree& tree) {
    return std::vector<std::string>{"-R", "--dirs", "--regex", "--quiet", tree.folder, "^(a|b)(a|b)", "$2$1"};
  };
  std::map<std::string, int> calls;
  {
    Tree counting;
    const std::string summary = counting.root / "calls";
    const CliResult run =
        RunCliUnder({kStrace, "-f", "-c", "-o", summary, "-e", std::string("trace=") + kDiskCalls}, args(counting),
                    counting.env);
    ASSERT_TRUE(run.finished) << run.err;
    EXPECT_EQ((std::vector<std::string>{"ab/", "ab/ba=ba/ab", "ba.txt=ab.txt", "ba/", "ba/ab=ab/ba", "ba/ba=ab/ab"}),
              TreeOf(counting.folder));
    calls = CountCalls(ReadWholeFile(summary));
    ASSERT_EQ(8, calls["renameat2"]) << "three for each swap, one for each of the other two";
  }
  for (const auto& call : calls) {
    for (int n = 1; n <= call.second; ++n) {
      SCOPED_TRACE(call.first + " #" + std::to_string(n));
      Tree trial;
      const std::vector<std::string> before = TreeOf(trial.folder);
      const CliResult killed = RunCliUnder({kStrace, "-f", "-o", "/dev/null", "-e", "trace=" + call.first, "-e",
                                            "inject=" + call.first + ":signal=SIGKILL:when=" + std::to_string(n)},
                                           args(trial), trial.env);
      (void)killed;
      std::string said;
      for (int undos = 0; undos < 4; ++undos) {
        const CliResult undo = RunCli({"--undo", "--quiet", trial.folder}, trial.env);
        ASSERT_TRUE(undo.finished) << undo.err;
        said += undo.err;
        if (undo.status != 0) break;
      }
      EXPECT_EQ(before, TreeOf(trial.folder)) << "undo said: " << said;
      if (HasFailure()) return;
    }
  }
}

// An --atomic run over a chain and a cycle whose last rename is refused (an
// immutable file), so that it takes back what it made, killed at every
// call that changes the disk, in its renames and in its take-back, and
// then undone until the history has nothing left to undo: the folder is
// exactly as before, no stand-in left.
TEST_F(CliKill, AtomicRunKilledAtEveryCallOfItsRenamesAndItsTakeBackIsUndoneWhole) {
  if (access(kStrace, X_OK) != 0) GTEST_SKIP() << "strace is not installed (scripts/bootstrap.sh installs it)";
  struct Plan : Trial {
    std::unique_ptr<FileFlag> frozen;
    Plan() : Trial(0) {
      for (const char* name : {"abc", "bca", "cab", "xyz", "yzx", "zzy"}) MakeFile(folder + "/" + name, name);
      frozen = std::make_unique<FileFlag>(folder + "/zzy", 'i');
    }
  };
  const auto args = [](const Plan& plan) {
    return std::vector<std::string>{"--atomic", "--regex", "--quiet", plan.folder, "^(.)(.)(.)$", "$2$3$1"};
  };
  std::map<std::string, int> calls;
  {
    Plan counting;
    if (!counting.frozen->made()) GTEST_SKIP() << "no immutable flag here";
    const std::string summary = counting.root / "calls";
    const Snapshot before = Take(counting.folder);
    const CliResult run =
        RunCliUnder({kStrace, "-f", "-c", "-o", summary, "-e", std::string("trace=") + kDiskCalls}, args(counting),
                    counting.env);
    ASSERT_TRUE(run.finished) << run.err;
    EXPECT_EQ(before, Take(counting.folder)) << "taken back whole";
    calls = CountCalls(ReadWholeFile(summary));
    ASSERT_EQ(13, calls["renameat2"]) << "six renames, the refused one, and six take-backs";
  }
  for (const auto& call : calls) {
    for (int n = 1; n <= call.second; ++n) {
      SCOPED_TRACE(call.first + " #" + std::to_string(n));
      Plan trial;
      const Snapshot before = Take(trial.folder);
      const CliResult killed = RunCliUnder({kStrace, "-f", "-o", "/dev/null", "-e", "trace=" + call.first, "-e",
                                            "inject=" + call.first + ":signal=SIGKILL:when=" + std::to_string(n)},
                                           args(trial), trial.env);
      (void)killed;
      std::string said;
      for (int undos = 0; undos < 3; ++undos) {
        const CliResult undo = RunCli({"--undo", "--quiet", trial.folder}, trial.env);
        ASSERT_TRUE(undo.finished) << undo.err;
        said += undo.err;
        if (undo.status != 0) break;
      }
      const Snapshot after = Take(trial.folder);
      EXPECT_EQ(before, after) << "before: " << Describe(before) << "\nafter:  " << Describe(after)
                               << "\nundo said: " << said;
      if (HasFailure()) return;
    }
  }
}

// The process, started as a user starts it, and ended with SIGKILL after
// `delay` (a random moment, not a wait for anything).
void RunAndKill(const std::vector<std::string>& args, const std::vector<std::string>& env,
                std::chrono::microseconds delay) {
  std::vector<std::string> argStrings{CliPath()};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(argStrings.size() + 1);
  for (std::string& arg : argStrings) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // The run's own variables in place of the inherited ones of that name.
  std::vector<std::string> envStrings(env);
  for (char** entry = environ; *entry; ++entry) {
    const std::string inherited = *entry;
    const std::string name = inherited.substr(0, inherited.find('=') + 1);
    bool replaced = false;
    for (const std::string& own : env) replaced = replaced || own.compare(0, name.size(), name) == 0;
    if (!replaced) envStrings.push_back(inherited);
  }
  std::vector<char*> envp;
  envp.reserve(envStrings.size() + 1);
  for (std::string& entry : envStrings) envp.push_back(entry.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  ASSERT_EQ(0, posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()));
  posix_spawn_file_actions_destroy(&actions);
  std::this_thread::sleep_for(delay);
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
}

TEST_F(CliKill, KilledAtRandomMomentsAndUndoneLeavesTheFolderAsItWas) {
  constexpr int kFiles = 1000;
  constexpr int kTrials = 12;
  std::mt19937 rng(20261218);
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.what);
    // How long a run takes here before its pass begins (on an empty
    // folder) and in all: the moments are drawn from the pass's part.
    auto timed = [&](int files) {
      Trial timing(files);
      std::vector<std::string> args{timing.folder, "IMG", "pic"};
      args.insert(args.end(), row.options.begin(), row.options.end());
      const auto start = std::chrono::steady_clock::now();
      EXPECT_TRUE(RunCli(args, timing.env).finished);
      return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    };
    const std::chrono::microseconds begins = timed(0), whole = timed(kFiles);
    std::uniform_int_distribution<long> moment(static_cast<long>(begins.count()),
                                               std::max(static_cast<long>(begins.count()), static_cast<long>(whole.count())));
    for (int i = 0; i < kTrials; ++i) {
      const std::chrono::microseconds delay(moment(rng));
      SCOPED_TRACE("killed after " + std::to_string(delay.count()) + " µs of " + std::to_string(whole.count()));
      Trial trial(kFiles);
      // Every tenth file's new name is taken.
      for (int f = 0; f < kFiles; f += 10) MakeFile(trial.folder + "/f" + std::to_string(f) + "_pic.txt", "taken");
      const Snapshot before = Take(trial.folder);
      std::vector<std::string> args{trial.folder, "IMG", "pic"};
      args.insert(args.end(), row.options.begin(), row.options.end());
      RunAndKill(args, trial.env, delay);
      const CliResult undo = RunCli({"--undo", "--quiet", trial.folder}, trial.env);
      ASSERT_TRUE(undo.finished) << undo.err;
      const Snapshot after = Take(trial.folder);
      EXPECT_EQ(before.size(), after.size());
      if (before != after) {
        Snapshot lost, came;
        for (const auto& entry : before) {
          if (after.count(entry.first) == 0 || after.at(entry.first) != entry.second) lost.insert(entry);
        }
        for (const auto& entry : after) {
          if (before.count(entry.first) == 0 || before.at(entry.first) != entry.second) came.insert(entry);
        }
        ADD_FAILURE() << "lost: " << Describe(lost) << "\ncame: " << Describe(came) << "\nundo said: " << undo.err;
      }
      if (HasFailure()) return;
    }
  }
}

}  // namespace
