// What a user meets at the first commands: DIR as tab completion and habit
// type it, the short options and the encoding names users know, and the
// true reason whenever a folder or a name is refused, with the counts the
// pass has always given.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CliFixture.h"
#include "FolderInvariant.h"
#include "LinuxState.h"
#include "System.h"
#include "TestDir.h"
#ifdef _WIN32
#include "LinkedDrive.h"
#else
#include <unistd.h>
#endif

namespace {


[[maybe_unused]] bool IsRoot() {
#ifdef _WIN32
  return false;
#else
  return geteuid() == 0;
#endif
}

class CliFrictionTest : public CliFixture {
 protected:
  // A folder of its own with IMG_1.jpg and IMG_2.jpg (each its name as
  // content) in `parent`.
  static std::string MakeFolder(const TestDir& parent, const std::string& name) {
    std::string folder = parent / name;
    MakeDirectory(folder);
    for (const char* file : {"IMG_1.jpg", "IMG_2.jpg"}) MakeFile(folder + kPathSeparator + file, file);
    return folder;
  }
};

TEST_F(CliFrictionTest, DirectoryAsUsersTypeIt) {
  TestDir parent;
  struct Row {
    std::string name;
    std::string dir;         // relative to the current directory when `inside`
    bool inside = false;     // run with the folder as the current directory
    std::string driveRoot;   // Windows: the folder is this drive's root
  };
  std::vector<Row> rows = {
      {"a trailing separator", "", false, ""},
      {"two trailing separators", "", false, ""},
      {".", ".", true, ""},
      {"./", "./", true, ""},
  };
  rows[0].dir = std::string(1, kPathSeparator);
  rows[1].dir = std::string(2, kPathSeparator);
  if (kWindows) rows.push_back({"a trailing slash on Windows", "/", false, ""});
  int serial = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string folder = MakeFolder(parent, "f" + std::to_string(serial++));
    FolderInvariant check(folder, {temp.path()});
    const std::string dir = row.inside ? row.dir : folder + row.dir;
    if (row.inside) ChangeDirectory(folder);
    const CliResult result = RunCli({"--all", dir, "IMG", "pic"});
    if (row.inside) ChangeDirectory(parent.path());
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(0, result.status) << result.err;
    EXPECT_EQ("", result.err);
    std::vector<std::string> listing = Lines(result.out);
    ASSERT_EQ(4u, listing.size()) << result.out;
    listing.resize(2);
    std::sort(listing.begin(), listing.end());
    EXPECT_EQ((std::vector<std::string>{"IMG_1.jpg -> pic_1.jpg", "IMG_2.jpg -> pic_2.jpg"}), listing)
        << "the names as the folder's, with no separator before them";
    EXPECT_TRUE(check.Holds(2, 0));
  }
}

// A drive's root (Windows) and "/" (Linux) are folders like any other.
TEST_F(CliFrictionTest, RootOfADrive) {
#ifdef _WIN32
  TestDir rootDir;
  for (const char* file : {"IMG_1.jpg", "IMG_2.jpg"}) MakeFile(rootDir / file, file);
  LinkedDrive drive(rootDir.path());
  if (!drive.made()) GTEST_SKIP() << "no drive letter could be linked";
  for (const std::string& root : {drive.drive() + "\\", drive.drive() + "/"}) {
    SCOPED_TRACE(root);
    FolderInvariant check(rootDir.path(), {temp.path()});
    const CliResult result = RunCli({"--all", root, "IMG", "pic"});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(0, result.status) << result.err;
    std::vector<std::string> listing = Lines(result.out);
    ASSERT_EQ(4u, listing.size()) << result.out;
    listing.resize(2);
    std::sort(listing.begin(), listing.end());
    EXPECT_EQ((std::vector<std::string>{"IMG_1.jpg -> pic_1.jpg", "IMG_2.jpg -> pic_2.jpg"}), listing);
    EXPECT_TRUE(check.Holds(2, 0));
    // Back for the next form of the root.
    ASSERT_EQ(0, RunCli({"--all", root, "pic", "IMG"}).status);
  }
#else
  // A dry run over the system's root with a text that no name there holds:
  // the root is looked at as a folder, and nothing is renamed.
  const CliResult result = RunCli({"-n", "/", "nomvane-matches-nothing", "x"});
  ASSERT_TRUE(result.finished);
  if (result.status == 2) {
    EXPECT_EQ("nomvane-cli: the folder '/' holds no file to rename (hidden files and folders are left alone)\n",
              result.err);
  } else {
    EXPECT_EQ(0, result.status) << result.err;
    EXPECT_EQ("renamed:         0\nnot renamed:     0\n", result.out);
  }
#endif
}

TEST_F(CliFrictionTest, ShortOptionsAndEncodingNames) {
  TestDir parent;
  const std::string folder = MakeFolder(parent, "f");
  const std::vector<std::string> names = ListNames(folder);
  const CliResult dryRun = RunCli({"-n", folder, "IMG", "pic"});
  EXPECT_EQ(0, dryRun.status);
  EXPECT_NE(std::string::npos, dryRun.out.find("IMG_1.jpg -> pic_1.jpg")) << dryRun.out;
  EXPECT_EQ(names, ListNames(folder)) << "-n renames nothing";
  const CliResult quiet = RunCli({"-q", "-n", folder, "IMG", "pic"});
  EXPECT_EQ(0, quiet.status);
  EXPECT_EQ(std::string::npos, quiet.out.find(" -> ")) << "-q lists no file";
  EXPECT_EQ("", quiet.err);
  // Short options bundled as getopt takes them, and every value as
  // "--opt value" or "--opt=value", and long options shortened: each row
  // lists what its plain form does.
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> plain;
  } spellings[] = {
      {{"-nq", folder, "IMG", "pic"}, {"-n", "-q", folder, "IMG", "pic"}},
      {{"-qn", folder, "IMG", "pic"}, {"-n", "-q", folder, "IMG", "pic"}},
      {{"-ni", folder, "img", "pic"}, {"-n", "-i", folder, "img", "pic"}},
      {{"-nie", folder, "^img_(1)", "p$1"}, {"-n", "-i", "-e", folder, "^img_(1)", "p$1"}},
      {{"-nR", "--max-depth=0", folder, "IMG", "pic"}, {"-n", "-R", "--max-depth", "0", folder, "IMG", "pic"}},
      {{"-n", "--include=*1.jpg", folder, "IMG", "pic"}, {"-n", "--include", "*1.jpg", folder, "IMG", "pic"}},
      {{"-n", "--exclude=*1.jpg", folder, "IMG", "pic"}, {"-n", "--exclude", "*1.jpg", folder, "IMG", "pic"}},
      {{"-n", "--name-encoding=auto", folder, "IMG", "pic"}, {"-n", "--name-encoding", "auto", folder, "IMG", "pic"}},
      {{"-n", folder, "IMG", "pic", "--all"}, {"-n", "--all", folder, "IMG", "pic"}},
      {{"--dry", "--qui", folder, "IMG", "pic"}, {"-n", "-q", folder, "IMG", "pic"}},
  };
  for (const auto& row : spellings) {
    SCOPED_TRACE(row.args[0] + " " + row.args[1]);
    const CliResult given = RunCli(row.args);
    const CliResult plain = RunCli(row.plain);
    EXPECT_EQ(0, given.status) << given.err;
    EXPECT_EQ(plain.out, given.out);
    EXPECT_EQ(plain.err, given.err);
    EXPECT_EQ(0, plain.status) << plain.err;
    EXPECT_NE("", plain.out);
    EXPECT_EQ(names, ListNames(folder));
  }
  std::vector<std::vector<std::string>> helps = {{"-h"}, {"--help"}};
  if (kWindows) helps.push_back({"/?"});
  for (const std::vector<std::string>& help : helps) {
    SCOPED_TRACE(help[0]);
    const CliResult result = RunCli(help);
    EXPECT_EQ(0, result.status);
    EXPECT_EQ(0u, result.out.find("Usage: nomvane-cli ")) << result.out;
    EXPECT_NE(std::string::npos, result.out.find("\n  --     ")) << "the help names --";
  }
  if (!kWindows) {
    const CliResult operand = RunCli({"/?", "IMG", "pic"});
    EXPECT_EQ("nomvane-cli: the folder '/?' does not exist\n", operand.err) << "a folder's name on Linux";
  }
  const CliResult version = RunCli({"-V"});
  EXPECT_EQ(0, version.status);
  EXPECT_EQ(0u, version.out.find("Nomvane Version ")) << version.out;

  // Every way of naming code page 932 renames the A after ア, never its
  // second byte; every way of naming UTF-8 is taken too.
  for (const char* name : {"cp932", "CP932", "sjis", "SJIS", "shift_jis", "Shift_JIS", "shift-jis", "windows-31j",
                           "Windows-31J", "ms932"}) {
    SCOPED_TRACE(name);
    TestDir each;
    MakeFile(each / "\x83\x41" "A.txt", "x");
    const CliResult result = RunCli({"--name-encoding", name, each.path(), "A", "B"});
    EXPECT_EQ(0, result.status) << result.err;
    EXPECT_EQ(std::vector<std::string>{"\x83\x41" "B.txt"}, ListNames(each.path()));
  }
  for (const char* name : {"utf-8", "UTF-8", "utf8", "UTF8"}) {
    SCOPED_TRACE(name);
    const CliResult result = RunCli({"-n", "--name-encoding", name, folder, "IMG", "pic"});
    EXPECT_EQ(0, result.status) << result.err;
  }
}

TEST_F(CliFrictionTest, TrueReasonsWithTheCountsUnchanged) {
  TestDir parent;
  const std::string file = parent / "a-file.txt";
  MakeFile(file, "not a folder");
  const CliResult notFolder = RunCli({file, "a", "b"});
  EXPECT_EQ(2, notFolder.status);
  const Said notFolderText = {"'" + file + "' is not a folder", u8"パスエラー: '" + file + u8"' はディレクトリではありません"};
  EXPECT_EQ("nomvane-cli: " + notFolderText() + "\n", notFolder.err);
  EXPECT_EQ("not a folder", ReadWholeFile(file));

  const std::string missing = parent / "missing";
  const CliResult missingFolder = RunCli({missing + kPathSeparator, "a", "b"});
  EXPECT_EQ(2, missingFolder.status);
  EXPECT_NE(std::string::npos, missingFolder.err.find("'" + missing + kPathSeparator + "'"))
      << "the path as the user gave it: " << missingFolder.err;

#ifndef _WIN32  // the rest needs Linux's permissions, flags and mounts
  // A folder that refuses new names fails every file alike, and says why.
  struct Row {
    const char* name;
    const char* reason;
  };
  const Row rows[] = {
      {"a folder without write permission", "failed: the folder refuses new names: permission denied"},
      {"an immutable folder", "failed: the folder refuses new names: operation not permitted"},
      {"a read-only file system", "failed: the folder refuses new names: read-only file system"},
  };
  if (!IsRoot()) GTEST_SKIP() << "needs root: a file flag and a mount";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string folder = MakeFolder(parent, "f" + std::to_string(&row - rows));
    FolderInvariant check(folder, {temp.path()});
    CliResult result;
    const std::string name(row.name);
    if (name == "a folder without write permission") {
      chmod(folder.c_str(), 0555);
      result = RunCliBoundByPermissions({"--all", folder, "IMG", "pic"});
      chmod(folder.c_str(), 0755);
    } else if (name == "an immutable folder") {
      FileFlag flag(folder, 'i');
      if (!flag.made()) GTEST_SKIP() << "no immutable flag here";
      result = RunCli({"--all", folder, "IMG", "pic"});
    } else {
      ReadOnlyMount mount(folder);
      if (!mount.made()) GTEST_SKIP() << "no read-only mount here";
      result = RunCli({"--all", folder, "IMG", "pic"});
    }
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(1, result.status) << result.err;
    std::vector<std::string> lines = Lines(result.out);
    ASSERT_EQ(4u, lines.size()) << result.out;
    std::sort(lines.begin(), lines.begin() + 2);
    const std::string reason = row.reason;
    EXPECT_EQ((std::vector<std::string>{"IMG_1.jpg -> pic_1.jpg: " + reason, "IMG_2.jpg -> pic_2.jpg: " + reason,
                                        "renamed:         0", "not renamed:     2"}),
              lines);
    EXPECT_TRUE(check.Holds(0, 2));
  }

  // A folder that cannot be read is told so, and not as empty.
  const std::string closed = MakeFolder(parent, "closed");
  chmod(closed.c_str(), 0);
  const CliResult unreadable = RunCliBoundByPermissions({closed, "IMG", "pic"});
  chmod(closed.c_str(), 0755);
  EXPECT_EQ(2, unreadable.status);
  EXPECT_EQ("nomvane-cli: the folder '" + closed + "' cannot be read: permission denied\n", unreadable.err);
#endif
}

// No name matched, and names in DIR are not in the names' character set
// but are code page 932: a hint at --name-encoding cp932. A search text
// that is no UTF-8 is refused under a UTF-8 locale's auto as under utf-8.
TEST_F(CliFrictionTest, NamesInAnotherEncoding) {
  if (kWindows) GTEST_SKIP() << "Windows names are characters: every one of them has its UTF-8";
  TestDir parent;
  const std::string folder = parent / "sjis";
  MakeDirectory(folder);
  MakeFile(folder + "/\x83\x41.txt", "a");
  MakeFile(folder + "/\x83\x43.txt", "i");
  MakeFile(folder + "/plain.txt", "p");
  const std::string hint =
      "nomvane-cli: no name held the search text, and 2 names are not valid UTF-8 but are valid code page 932, as "
      "names from a Japanese Windows are: try --name-encoding cp932\n";
  const CliResult missed = RunCli({folder, u8"ア", u8"イ"});
  EXPECT_EQ(0, missed.status);
  EXPECT_EQ("renamed:         0\nnot renamed:     0\n", missed.out) << "the counts as ever";
  EXPECT_EQ(hint, missed.err);
  EXPECT_EQ("", RunCli({"-q", folder, u8"ア", u8"イ"}).err) << "-q gives no hint";
  TestDir plain;
  MakeFile(plain / "plain.txt");
  EXPECT_EQ("", RunCli({plain.path(), u8"ア", u8"イ"}).err) << "no hint where every name is UTF-8";
  const CliResult asCp932 = RunCli({"--name-encoding", "sjis", folder, u8"ア", u8"ウ"});
  EXPECT_EQ(0, asCp932.status);
  EXPECT_EQ("", asCp932.err);
  EXPECT_EQ(u8"ア.txt -> ウ.txt\nrenamed:         1\nnot renamed:     0\n", asCp932.out);

  const CliResult invalid = RunCli({folder, "\xFF", "x"});
  EXPECT_EQ(2, invalid.status);
  EXPECT_EQ("nomvane-cli: the search text '\\xff' cannot be written in UTF-8\n", invalid.err);
}

}  // namespace
