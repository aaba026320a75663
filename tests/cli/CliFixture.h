// The one fixture of every test that runs nomvane-cli: a folder of its own
// (`dir`), and a temporary directory and a state folder (which holds the
// rename history) of its own, both put back when the test ends, so that
// parallel tests never share a history and a run outside ctest never
// writes into the developer's own; the current directory is put back too,
// as a test may go into a folder that goes with it. With the helpers every
// such test uses.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CliRun.h"
#include "FolderInvariant.h"
#include "Platform.h"
#include "TestDir.h"

constexpr bool kWindows = kWindowsBuild;

// The counts: in English both labels in one field; in Japanese the
// window's result text; and the line end the command adds.
std::string ResultText(unsigned renamed, unsigned failed, Language language = RunLanguage());

// The names sorted bytewise (a Linux listing comes in no fixed order).
std::vector<std::string> Sorted(std::vector<std::string> names);
// The listing lines of an output (all but the result text's two), sorted.
std::vector<std::string> SortedListing(const std::string& out);

// Everything under `dir` by its path inside it, '/' between folders: a
// folder as "path/", a file as "path=content"; sorted.
std::vector<std::string> TreeOf(const std::string& dir);

// What a folder's file failed with: the listing's reason after "old -> new: ".
extern const Said kTaken;

// One pass over a folder of its own, as a table's row gives it: the files
// (each holding its name), the options and texts around DIR, and what the
// folder holds afterwards, with the listing (sorted) and the counts.
struct PassRow {
  const char* name;
  std::vector<std::string> options;  // before DIR
  std::vector<std::string> texts;    // after DIR
  std::vector<std::string> files;
  std::vector<std::string> after;
  std::vector<std::string> listing;  // sorted
  unsigned renamed, failed;
};

// A command line refused before anything: the first line on standard
// error after "nomvane-cli: ", and whether the short usage follows it.
struct RefusalRow {
  const char* name;
  std::vector<std::string> args;
  Said text;
  bool usage;
};

class CliFixture : public ::testing::Test {
 public:
  CliFixture(const CliFixture&) = delete;
  CliFixture& operator=(const CliFixture&) = delete;

 protected:
  CliFixture();
  ~CliFixture() override;

  // A run that must end by itself within the time allowed.
  // Files in `in`, each holding its own name, so that the invariant can
  // follow it.
  static void MakeFiles(const TestDir& in, const std::vector<std::string>& names);
  CliResult Cli(const std::vector<std::string>& args, const std::vector<std::string>& environment = {});
  // The invariant of a pass over `folder` (`dir` by default): the
  // temporary directory around it is watched too, `ignored` aside.
  FolderInvariant Invariant(const std::string& folder = std::string(), std::vector<std::string> ignored = {}) const;
  // The row's dry run and then its pass, over a new folder: the dry run
  // renames nothing and lists what the pass then does; the pass ends as the
  // row says, leaves no journal behind, and the folder invariant holds.
  void CheckPass(const PassRow& row);
  // The row's run: exit status 2, nothing on standard output, the message
  // (and the usage, which ends in the pointer to --help) on standard error,
  // and `folder` and the journals' places as they were.
  void CheckRefusal(const RefusalRow& row, const std::string& folder);
  // The journals that passes over `folder` (the fixture's `dir` unless
  // told) left behind: the command line's own, in the user's own place,
  // and the window's, in the temporary directory. (The user's place is
  // every run's of the user, so only the journal named for that folder is
  // looked for.)
  std::vector<std::string> JournalsLeft(const std::string& folder = std::string()) const;

  const std::string startDirectory = CurrentDirectory();
  TempDirectoryRestored restored;  // made first, gone last
  TestDir temp;
  TestDir state;
  TestDir dir;
  std::string journal;  // the window's journal, in the temporary directory
};
