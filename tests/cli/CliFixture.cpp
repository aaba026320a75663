/*
 * Gives each command-line test its own directories and holds the checks that the tests share. The
 * constructor redirects the temporary and state directories before it asks for the journal's path,
 * and the destructor leaves any folder the test went into. CheckPass and CheckRefusal run the
 * command through Cli, then compare exit status, output, folder contents and leftover journals
 * with a table row.
 */
#include "CliFixture.h"

#include <algorithm>
#include <cstdio>

#include "FolderLock.h"
#include "Journal.h"

const Said kTaken = {"failed: the new name is taken", u8"失敗: 新しい名前はすでに使われています"};

std::string ResultText(unsigned renamed, unsigned failed, Language language) {
  char text[160];
  if (language == Language::english) {
    std::snprintf(text, sizeof text, "renamed:     %5u\nnot renamed: %5u\n", renamed, failed);
  } else {
    // The empty strings in %13s and %7s print as 13 and 7 blanks, so the padding is part of the
    // text compared.
    std::snprintf(text, sizeof text, u8"置換ファイル数%13s：%5u\n置換失敗ファイル数%7s：%5u\n", "", renamed, "",
                  failed);
  }
  return text;
}

std::vector<std::string> TreeOf(const std::string& dir) {
  std::vector<std::string> paths;
  // A lambda cannot name itself, so walk receives itself as self in order to recurse.
  const auto walk = [&paths](const auto& self, const std::string& folder, const std::string& inside) -> void {
    for (const std::string& name : ListNames(folder)) {
      const std::string path = folder + kPathSeparator + name;
      // A link to a folder is not entered, so one that points back up the tree cannot make the
      // walk endless. A real folder gets an entry of its own, which makes even an empty one show
      // up: "sub/", then "sub/b=text" for a file in it.
      if (IsDirectory(path) && !IsLink(path)) {
        paths.push_back(inside + name + "/");
        self(self, path, inside + name + "/");
      } else {
        paths.push_back(inside + name + "=" + ReadWholeFile(path));
      }
    }
  };
  walk(walk, dir, "");
  std::sort(paths.begin(), paths.end());
  return paths;
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> SortedListing(const std::string& out) {
  std::vector<std::string> lines = Lines(out);
  // The last two lines are the counts and must go before sorting mixes them in. Sizes are
  // unsigned, so without the test a single line would give 1 - 2, a huge number, instead of an
  // empty list.
  lines.resize(lines.size() >= 2 ? lines.size() - 2 : 0);
  std::sort(lines.begin(), lines.end());
  return lines;
}

void CliFixture::MakeFiles(const TestDir& in, const std::vector<std::string>& names) {
  for (const std::string& name : names) MakeFile(in / name, name);
}

CliFixture::CliFixture() {
  SetTempDirectory(temp.path());
  SetStateDirectory(state.path());
  CString path;
  EXPECT_TRUE(JournalPath(path));
  journal = path.str();
}

// This body runs before the members are destroyed, so the test's folders are no longer the current
// directory when their turn comes.
CliFixture::~CliFixture() { ChangeDirectory(startDirectory); }

CliResult CliFixture::Cli(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
  CliResult result = RunCli(args, environment);
  // EXPECT rather than ASSERT, which would need a function returning void; the caller still gets
  // the result of a run that did not finish.
  EXPECT_TRUE(result.finished) << result.err;
  return result;
}

FolderInvariant CliFixture::Invariant(const std::string& folder, std::vector<std::string> ignored) const {
  return FolderInvariant(folder.empty() ? dir.path() : folder, {temp.path()}, std::move(ignored));
}

std::vector<std::string> CliFixture::JournalsLeft(const std::string& folder) const {
  const std::string passed = folder.empty() ? dir.path() : folder;
  std::vector<std::string> left;
  CString place;
  CPlaceFault fault;
  // When the place cannot be determined, only the window's journal is looked for.
  if (QueryJournalPlace(passed.c_str(), place, fault)) {
    const std::string name = kOwnJournalPrefix + CFolderLock::Identity(passed.c_str());
    if (Exists(place.str() + name)) left.push_back(name);
  }
  if (Exists(journal)) left.push_back(journal);
  return left;
}

void CliFixture::CheckPass(const PassRow& row) {
  SCOPED_TRACE(row.name);
  TestDir each;
  MakeFiles(each, row.files);
  const FolderInvariant check = Invariant(each.path(), {journal});
  std::vector<std::string> args = row.options;
  args.push_back(each.path());
  args.insert(args.end(), row.texts.begin(), row.texts.end());
  std::vector<std::string> dryArgs = args;
  dryArgs.insert(dryArgs.begin(), "-n");  // as the README writes it

  const CliResult dry = Cli(dryArgs);
  // Checked before the real pass, which works on the same folder and would hide a rename made by
  // the dry run.
  EXPECT_EQ(Sorted(row.files), ListNames(each.path())) << "a dry run renames nothing";
  const CliResult pass = Cli(args);
  EXPECT_EQ(row.failed ? 1 : 0, pass.status);
  EXPECT_EQ("", pass.err);
  EXPECT_EQ(row.listing, SortedListing(pass.out));
  const std::string counts = ResultText(row.renamed, row.failed);
  // Compares only the tail: with 100 bytes of output and 40 of counts, it starts at 60. The min
  // makes shorter output start at 0, so it fails the comparison instead of making substr throw.
  EXPECT_EQ(counts, pass.out.substr(pass.out.size() - std::min(pass.out.size(), counts.size())));
  EXPECT_EQ(pass.out, dry.out) << "the dry run lists what the pass does";
  EXPECT_EQ(pass.status, dry.status);
  EXPECT_EQ(Sorted(row.after), ListNames(each.path()));
  EXPECT_EQ(std::vector<std::string>{}, JournalsLeft(each.path()));
  if (kWindows) {
    EXPECT_TRUE(pass.crlf) << "a Windows pipe gets CR LF line ends";
  }
  EXPECT_TRUE(check.Holds(static_cast<int32_t>(row.renamed), static_cast<int32_t>(row.failed)));
}

void CliFixture::CheckRefusal(const RefusalRow& row, const std::string& folder) {
  SCOPED_TRACE(row.name);
  const std::vector<std::string> names = ListNames(folder);
  const CliResult result = Cli(row.args);
  EXPECT_EQ(2, result.status);
  EXPECT_EQ("", result.out);
  const std::vector<std::string> err = Lines(result.err);
  // Stops here on empty output, since err[0] is read next.
  ASSERT_FALSE(err.empty());
  EXPECT_EQ("nomvane-cli: " + row.text(), err[0]);
  const Said tryHelp = {"Try 'nomvane-cli --help' for more information.",
                        u8"詳しくは 'nomvane-cli --help' を実行してください。"};
  // Any line after the first counts as usage, so a row without usage demands exactly one line. The
  // size is tested again below because a failed EXPECT goes on, and err[1] must exist.
  EXPECT_EQ(row.usage, err.size() > 1) << result.err;
  if (row.usage && err.size() > 1) {
    EXPECT_EQ(0u, err[1].find("Usage: nomvane-cli ")) << err[1];
    EXPECT_EQ(tryHelp(), err.back());
  }
  EXPECT_EQ(names, ListNames(folder));
  EXPECT_EQ(std::vector<std::string>{}, JournalsLeft());
}
