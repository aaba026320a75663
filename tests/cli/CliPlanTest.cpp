// The command line's pass over one folder as a plan, run as a user runs
// it on real folders: one order whatever the disk lists, chains and cycles
// renamed whole, conflicts named, the dry run the plan itself and
// read-only, and every pass undone exactly.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CliFixture.h"
#include "TestDir.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using CliPlanTest = CliFixture;

// One case of the table. The command line is built as options, then the folder, then texts, so
// anything that must stand before DIR belongs in options. The lists files and after name files
// only; a folder that a case needs is made and expected by the loop itself.
struct PlanRow {
  const char* name;
  std::vector<std::string> options;  // before DIR
  std::vector<std::string> texts;    // after DIR
  std::vector<std::string> files;
  std::vector<std::string> after;
  std::vector<std::string> listing;  // in the order it is printed
  unsigned renamed, failed;
};

const Said kTakenText = {"failed: the new name is taken", u8"失敗: 新しい名前はすでに使われています"};

TEST_F(CliPlanTest, PlansRunWholeInOneOrderAndAreUndoneExactly) {
  // This text names 'ax.jpg' as the winner, so it suits only a case where ax.jpg comes first in
  // order.
  const std::string conflict = Said{"failed: 'ax.jpg', earlier in order, gets the same new name",
                                    u8"失敗: 順番で先の 'ax.jpg' が同じ新しい名前になります"}();
  // The names on disk are given out of order on purpose, while each listing is in plan order. In
  // the cycle, the pattern moves the first letter to the end: abc -> bca -> cab -> abc closes,
  // while xyz -> yzx -> zxy ends on a free name. Without --all only the first match goes, so x is
  // removed once. In the --fix-conflicts case three names come down to a.jpg; the first gets it,
  // and since "a (2).jpg" is there already and has no x to lose, the others get 3 and 4.
  const PlanRow rows[] = {
      {"natural order: numbers as numbers", {}, {"f", "g"},
       {"f10", "f2", "f1", "f12", "f9", "f4"}, {"g1", "g2", "g4", "g9", "g10", "g12"},
       {"f1 -> g1", "f2 -> g2", "f4 -> g4", "f9 -> g9", "f10 -> g10", "f12 -> g12"}, 6, 0},
      {"a chain: each takes the name the next gives up", {}, {"IMG", "IMGIMG"},
       {"IMG", "IMGIMG"}, {"IMGIMG", "IMGIMGIMG"},
       {"IMG -> IMGIMG", "IMGIMG -> IMGIMGIMG"}, 2, 0},
      {"a swap", {"-e"}, {"^(.)_(.)$", "$2_$1"},
       {"a_b", "b_a"}, {"a_b", "b_a"},
       {"a_b -> b_a", "b_a -> a_b"}, 2, 0},
      {"a cycle of three and a chain beside it", {"-e"}, {"^(.)(.)(.)$", "$2$3$1"},
       {"abc", "bca", "cab", "xyz", "yzx"}, {"abc", "bca", "cab", "yzx", "zxy"},
       {"abc -> bca", "bca -> cab", "cab -> abc", "xyz -> yzx", "yzx -> zxy"}, 5, 0},
      {"a conflict: the first in order wins, the later names it", {"--remove"}, {"x"},
       {"xa.jpg", "ax.jpg"}, {"a.jpg", "xa.jpg"},
       {"ax.jpg -> a.jpg", "xa.jpg -> a.jpg: " + conflict}, 1, 1},
      {"--fix-conflicts: each later one gets the next free number", {"--fix-conflicts", "--remove", "--all"},
       {"x"}, {"ax.jpg", "xa.jpg", "xxa.jpg", "a (2).jpg"}, {"a.jpg", "a (2).jpg", "a (3).jpg", "a (4).jpg"},
       {"ax.jpg -> a.jpg", "xa.jpg -> a (3).jpg", "xxa.jpg -> a (4).jpg"}, 3, 0},
      {"a name taken outside the batch, by a folder's name", {}, {"IMG", "pic"},
       {"IMG_a", "IMG_b"}, {"IMG_a", "pic_b"},
       {"IMG_a -> pic_a: " + kTakenText(), "IMG_b -> pic_b"}, 1, 1},
      {"a change of letter case only", {}, {"TXT", "txt"},
       {"a.TXT", "b.TXT"}, {"a.txt", "b.txt"},
       {"a.TXT -> a.txt", "b.TXT -> b.txt"}, 2, 0},
  };
  for (const PlanRow& row : rows) {
    SCOPED_TRACE(row.name);
    TestDir each;
    MakeFiles(each, row.files);
    // The word "folder" in a case's name is what makes pic_a here and expects it below, so
    // rewording that name changes the test.
    if (std::string(row.name).find("folder") != std::string::npos) MakeDirectory(each / "pic_a");
    // Taken once pic_a exists, so that the comparisons after the dry run and after the undo cover
    // the folder as well.
    const std::vector<std::string> before = ListNames(each.path());
    const FolderInvariant check = Invariant(each.path(), {journal});
    std::vector<std::string> args = row.options;
    args.push_back(each.path());
    args.insert(args.end(), row.texts.begin(), row.texts.end());
    // The same arguments but for -n, so that the two outputs can be compared byte for byte.
    std::vector<std::string> dryArgs = args;
    dryArgs.insert(dryArgs.begin(), "-n");

    // The dry run has to come first: after the pass the folder holds other names, and the same
    // command would plan something else.
    const CliResult dry = Cli(dryArgs);
    EXPECT_EQ(before, ListNames(each.path())) << "a dry run renames nothing";
    const CliResult pass = Cli(args);
    // One failed name is enough for status 1, even when others were renamed. Failures are told in
    // the listing, so standard error stays empty.
    EXPECT_EQ(row.failed ? 1 : 0, pass.status) << pass.err;
    EXPECT_EQ("", pass.err);
    std::vector<std::string> listing = Lines(pass.out);
    ASSERT_GE(listing.size(), 2u) << pass.out;
    // The size check above keeps this unsigned subtraction from wrapping round on a short output.
    listing.resize(listing.size() - 2);  // the counts
    EXPECT_EQ(row.listing, listing);
    const std::string counts = ResultText(row.renamed, row.failed);
    // Compares the tail of the output. The minimum makes an output shorter than the counts compare
    // as a whole, where a wrapped start would make substr throw.
    EXPECT_EQ(counts, pass.out.substr(pass.out.size() - std::min(pass.out.size(), counts.size())));
    EXPECT_EQ(pass.out, dry.out) << "the dry run lists what the pass does";
    EXPECT_EQ(pass.status, dry.status);
    std::vector<std::string> after = row.after;
    if (std::string(row.name).find("folder") != std::string::npos) after.emplace_back("pic_a");
    // The whole folder is compared, so a leftover temporary name would show as an extra entry.
    EXPECT_EQ(Sorted(after), ListNames(each.path())) << "no stand-in left";
    EXPECT_TRUE(check.Holds(static_cast<int32_t>(row.renamed), static_cast<int32_t>(row.failed)));

    // Runs after cases with failures too, where only the renamed files have to go back: in the
    // conflict case a.jpg becomes ax.jpg again and xa.jpg never moved.
    const CliResult undo = Cli({"--undo", "--quiet", each.path()});
    EXPECT_EQ(0, undo.status) << undo.err;
    EXPECT_EQ(before, ListNames(each.path())) << "the undo brings the folder back exactly";
    EXPECT_TRUE(check.Holds(0, -1));
  }
}

// --dirs: a folder is an entry of the batch as a file is: a folder and a
// file swap through a stand-in, a folder takes a free name; one --undo
// takes it all back. Without --dirs the folder holds its name, and the
// file that wants it fails.
TEST_F(CliPlanTest, DirsPlanFoldersAndFilesAsOneBatch) {
  MakeDirectory(dir / "ab");
  // The inner file tells the folder from the file of the same name once the two have swapped.
  MakeFile(dir / "ab" + kPathSeparator + "inner", "inner");
  MakeDirectory(dir / "cd");
  MakeFiles(dir, {"ba", "xy.txt"});
  const std::vector<std::string> before = TreeOf(dir.path());
  // The pattern takes names of exactly two characters, so ba is the only file it matches. Its
  // failure leaves the folder untouched for the next run.
  const CliResult files = Cli({"-e", dir.path(), "^(.)(.)$", "$2$1"});
  EXPECT_EQ(1, files.status) << files.err;
  EXPECT_EQ("ba -> ab: " + kTaken() + "\n" + ResultText(0, 1), files.out);
  const CliResult run = Cli({"--dirs", "-e", dir.path(), "^(.)(.)$", "$2$1"});
  EXPECT_EQ(0, run.status) << run.err;
  EXPECT_EQ("ab -> ba\nba -> ab\ncd -> dc\n" + ResultText(3, 0), run.out);
  // The file now called ab still holds "ba", and inner has moved along with its folder.
  EXPECT_EQ((std::vector<std::string>{"ab=ba", "ba/", "ba/inner=inner", "dc/", "xy.txt=xy.txt"}), TreeOf(dir.path()));
  const CliResult undo = Cli({"--undo", "--quiet", dir.path()});
  EXPECT_EQ(0, undo.status) << undo.err;
  EXPECT_EQ(before, TreeOf(dir.path()));
  // The same swap from a list of names.
  TestDir lists;
  // One pair to a line, old name, tab, new name. The folder cd is not listed and so keeps its name
  // this time.
  MakeFile(lists / "swap.txt", "ab\tba\nba\tab\n");
  const CliResult listed = Cli({"--from", lists / "swap.txt", "--dirs", dir.path()});
  EXPECT_EQ(0, listed.status) << listed.err;
  EXPECT_EQ("ab -> ba\nba -> ab\n" + ResultText(2, 0), listed.out);
  EXPECT_EQ((std::vector<std::string>{"ab=ba", "ba/", "ba/inner=inner", "cd/", "xy.txt=xy.txt"}), TreeOf(dir.path()));
  EXPECT_EQ(0, Cli({"--undo", "--quiet", dir.path()}).status);
  EXPECT_EQ(before, TreeOf(dir.path()));
}

// The JSON totals line comes after every pass, a failed one too.
TEST_F(CliPlanTest, JsonTotalsComeAfterFailures) {
  // Without its x, ax.jpg becomes a.jpg, bx.jpg meets the b.jpg that stays, and xa.jpg wants the
  // a.jpg already given to ax.jpg. That is one rename and one failure of each kind; b.jpg has no x
  // and gets no line.
  MakeFiles(dir, {"xa.jpg", "ax.jpg", "b.jpg", "bx.jpg"});
  const FolderInvariant check = Invariant();
  const CliResult pass = Cli({"--json", "--remove", dir.path(), "x"});
  EXPECT_EQ(1, pass.status) << pass.err;
  const std::vector<std::string> lines = Lines(pass.out);
  ASSERT_EQ(4u, lines.size()) << pass.out;
  EXPECT_NE(std::string::npos, lines[0].find("\"old\":\"ax.jpg\"")) << lines[0];
  EXPECT_NE(std::string::npos, lines[1].find("\"old\":\"bx.jpg\"")) << lines[1];
  EXPECT_NE(std::string::npos, lines[1].find("\"reason\":\"taken\"")) << lines[1];
  EXPECT_NE(std::string::npos, lines[2].find("\"old\":\"xa.jpg\"")) << lines[2];
  EXPECT_NE(std::string::npos, lines[2].find("\"reason\":\"conflict\"")) << lines[2];
  EXPECT_NE(std::string::npos, lines[2].find("'ax.jpg'")) << "the winner is named: " << lines[2];
  EXPECT_EQ("{\"type\":\"totals\",\"renamed\":1,\"failed\":2}", lines[3]);
  EXPECT_TRUE(check.Holds(1, 2));
}

#ifndef _WIN32
// The dry run is read-only, of one folder, of a tree and of a tree with
// its folders: under strace no call that writes names anything in or
// under DIR (the *at calls show their folder by -y), and the folder's
// modification time stays.
TEST_F(CliPlanTest, DryRunWritesNothingUnderTheFolder) {
  const char kStrace[] = "/usr/bin/strace";
  if (access(kStrace, X_OK) != 0) GTEST_SKIP() << "strace is not installed (scripts/bootstrap.sh installs it)";
  MakeFiles(dir, {"abc", "bca", "cab", "xyz", "yzx", "xa.jpg"});
  MakeDirectory(dir / "sub");
  MakeFile(dir / "sub/abc", "inner");
  // Done after the entries are made, since making them sets the folder's time. With the time moved
  // into the past, a later write stands out clearly.
  ShiftModifiedTime(dir.path(), -100);
  struct stat was {};
  ASSERT_EQ(0, stat(dir.path().c_str(), &was));
  const std::string trace = temp / "trace";
  // Calls that open, make, remove or rename entries or change their attributes. Plain write is not
  // needed: it takes a descriptor, and the flags of the open that gave it are checked below.
  const std::string calls =
      "trace=openat,open,creat,mkdir,mkdirat,unlink,unlinkat,rename,renameat,renameat2,link,linkat,symlink,"
      "symlinkat,truncate,chmod,fchmodat,chown,fchownat,utimensat,setxattr,lsetxattr,removexattr,mknodat";
  const FolderInvariant check = Invariant(dir.path(), {trace});
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{}, std::vector<std::string>{"-R"}, std::vector<std::string>{"-R", "--dirs"}}) {
    std::vector<std::string> args = options;
    for (const std::string& arg : {std::string("-n"), std::string("-e"), dir.path(), std::string("^(.)(.)(.)$"),
                                   std::string("$2$3$1")}) {
      args.push_back(arg);
    }
    std::string shown;
    for (const std::string& arg : args) shown += " " + arg;
    SCOPED_TRACE(shown);
    // With -f child processes and threads are traced too. Each round's -o starts the trace file
    // afresh, so the lines read below are of this run alone.
    const CliResult dry = RunCliUnder({kStrace, "-f", "-y", "-o", trace, "-e", calls}, args, {});
    ASSERT_TRUE(dry.finished) << dry.err;
    // Shows that the run really planned renames; a run that did nothing would leave a clean trace
    // as well.
    EXPECT_NE(std::string::npos, dry.out.find("abc -> bca")) << dry.out;
    if (!options.empty()) {
      // The pattern matches the name sub too, yet with --dirs the entry inside is still listed
      // under the folder's present name.
      EXPECT_NE(std::string::npos, dry.out.find("sub/abc -> sub/bca")) << dry.out;
    }
    std::ifstream in(trace);
    int writes = 0;
    for (std::string line; std::getline(in, line);) {
      if (line.find(dir.path()) == std::string::npos) continue;
      const bool opens = line.find("open") != std::string::npos;
      // An open with none of these flags only reads, as when the folder is listed. Any other
      // traced call that names DIR counts as a write, even one that failed, as its result is not
      // looked at.
      if (opens && line.find("O_WRONLY") == std::string::npos && line.find("O_RDWR") == std::string::npos &&
          line.find("O_CREAT") == std::string::npos) {
        continue;
      }
      ADD_FAILURE() << "a dry run wrote under DIR: " << line;
      ++writes;
    }
    EXPECT_EQ(0, writes);
    // Making or removing an entry directly in DIR changes this time, even if the entry is gone
    // again by now.
    struct stat now {};
    ASSERT_EQ(0, stat(dir.path().c_str(), &now));
    EXPECT_EQ(was.st_mtim.tv_sec, now.st_mtim.tv_sec);
    EXPECT_EQ(was.st_mtim.tv_nsec, now.st_mtim.tv_nsec);
  }
  EXPECT_TRUE(check.Holds(0, 0));
}
#endif

}  // namespace
