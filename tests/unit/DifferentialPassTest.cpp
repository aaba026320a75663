// The shipped pass against the literal one (ReferencePass.cpp), on random
// folders: the same renames in the same order, the same counts, the same
// error, the same journal on disk at every step and the same folder after.
// Other programs' changes to the journal during the pass (removal, lines
// added, a line left without its end, an edit in place, a replacement by
// another file) are made at the same points of both passes. The shipped
// pass tries the rename before it probes, so the scenarios hold the names
// and folders where the order of the calls could tell: taken names, device
// names, names Windows stores under others, names with wildcards, a file
// held open, a folder that refuses new entries.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "MetAgainMedium.h"
#include "FileException.h"
#include "FileFind.h"
#include "FolderInvariant.h"
#include "Journal.h"
#include "LinuxState.h"
#include "CodePageForTests.h"
#include "DiskMedium.h"
#include "PassContract.h"
#include "ReferencePass.h"
#include "RenameJob.h"
#include "TestDir.h"

namespace {

constexpr bool kWindows = kWindowsBuild;

enum class JournalEdit { none, remove, addLine, addLineWithoutEnd, truncate, editInPlace, replace };

struct Scenario {
  std::vector<std::string> files;
  std::vector<std::string> directories;
  std::vector<std::string> hidden;
  std::string search;
  std::string replace;
  int all = 0;
  std::vector<std::string> metAgain;     // names the listing yields again
  std::map<int, JournalEdit> edits;      // after the n-th examined file
  std::map<int, std::string> editNames;  // the name a line added names
  int held = -1;                         // a file that cannot be renamed
  bool readOnly = false;                 // the folder refuses new entries
};

const char* const kTokens[] = {"a", "b", "ab", "IMG", "img", "_", "x", "A", "\x83\x41", "\x95\x5C", "-"};

std::string RandomText(std::mt19937& rng, int minTokens, int maxTokens) {
  std::uniform_int_distribution<int> count(minTokens, maxTokens);
  std::uniform_int_distribution<size_t> token(0, sizeof kTokens / sizeof *kTokens - 1);
  std::string text;
  for (int i = count(rng); i > 0; --i) text += kTokens[token(rng)];
  return text;
}

Scenario MakeScenario(unsigned seed) {
  std::mt19937 rng(seed);
  auto chance = [&rng](int percent) { return std::uniform_int_distribution<int>(0, 99)(rng) < percent; };
  Scenario s;
  const int files = std::uniform_int_distribution<int>(2, 14)(rng);
  for (int i = 0; i < files; ++i) s.files.push_back(RandomText(rng, 1, 4) + (chance(50) ? ".t" : ""));
  if (chance(40)) s.directories.push_back(RandomText(rng, 1, 3));
  if (chance(30)) s.hidden.push_back(RandomText(rng, 1, 3));
  s.search = RandomText(rng, 1, 2);
  const int kind = std::uniform_int_distribution<int>(0, 13)(rng);
  if (kind == 0) {
    s.replace = "";
  } else if (kind == 1) {
    s.replace = "*";
  } else if (kind == 3) {
    // Device names, which Windows opens as devices rather than files.
    s.replace = chance(50) ? "NUL" : "con";
  } else if (kind >= 10) {
    // Names Windows would store under others (a trailing dot or blank, a
    // lone lead byte where the search text ends a name) or that a short
    // name may stand for.
    const char* const stored[] = {"x.", " ", "\x83", "~1"};
    s.replace = stored[kind - 10];
  } else if (kind == 2) {
    s.replace = std::string("sub") + kPathSeparator;
    if (chance(50)) s.directories.emplace_back("sub");
  } else {
    s.replace = RandomText(rng, 1, 2);
  }
  s.all = chance(60) ? 1 : 0;

  // The names the pass is likely to produce, met again by the listing.
  CRenameJob scratch;
  scratch.SetUp("", s.search, s.replace, s.replace.empty(), s.all);
  std::vector<std::string> produced;
  for (const std::string& name : s.files) {
    CString newName;
    if (scratch.SubstituteName(name, newName)) produced.push_back(newName.str());
  }
  for (const std::string& name : produced) {
    if (chance(50)) s.metAgain.push_back(name);
  }
  if (chance(20) && !s.files.empty()) s.metAgain.push_back(s.files[0]);

  const int edits = std::uniform_int_distribution<int>(0, 3)(rng);
  for (int i = 0; i < edits; ++i) {
    const int at = std::uniform_int_distribution<int>(1, files)(rng);
    const auto edit = static_cast<JournalEdit>(std::uniform_int_distribution<int>(1, 6)(rng));
    s.edits[at] = edit;
    const std::vector<std::string>& pool = produced.empty() || chance(40) ? s.files : produced;
    s.editNames[at] = pool[std::uniform_int_distribution<size_t>(0, pool.size() - 1)(rng)];
  }
  if (chance(15)) s.held = std::uniform_int_distribution<int>(0, files - 1)(rng);
  s.readOnly = chance(8);
  return s;
}

// What one pass did, with the folder's path written as "<D>" so that two
// folders can be compared.
struct Outcome {
  std::vector<std::string> trace;  // events, each with the journal as it stood
  int32_t renamed = 0;
  int32_t failed = 0;
  int errorCause = -1;  // the file exception's kind, -1 for none
  std::vector<std::string> folder;
  std::string journalAfter;
};

// The shipped pass tells a rename before it tries it, so that its history
// records it first; where the name then proves taken or uncreatable, the
// failure follows. The literal pass probes first and tells only the
// failure: such an announcement is dropped before the two are compared.
std::vector<std::string> WithoutUntriedRenames(const std::vector<std::string>& trace) {
  std::vector<std::string> kept;
  for (size_t i = 0; i < trace.size(); ++i) {
    const std::string& event = trace[i];
    if (event.compare(0, 9, "renaming ") == 0 && i + 1 < trace.size()) {
      const std::string paths = event.substr(9, event.find(" | ") - 9);
      if (trace[i + 1].compare(0, 7 + paths.size() + 1, "failed " + paths + " ") == 0) continue;
    }
    kept.push_back(event);
  }
  return kept;
}

std::string Normalised(std::string text, const std::string& dir) {
  for (size_t at; (at = text.find(dir)) != std::string::npos;) text.replace(at, dir.size(), "<D>");
  return text;
}

class Recorder : public CPassObserver {
 public:
  Recorder(const Scenario& s, std::string dir, std::string journal, Outcome& out)
      : m_s(s), m_dir(std::move(dir)), m_journal(std::move(journal)), m_out(out) {}

  void OnExamined() override {
    ++m_examined;
    Record("examined");
    auto edit = m_s.edits.find(m_examined);
    if (edit != m_s.edits.end()) Edit(edit->second, m_dir + kPathSeparator + m_s.editNames.at(m_examined));
  }
  void OnRenaming(const CString& from, const CString& to) override { Record("renaming " + from.str() + " " + to.str()); }
  void OnRenamed(const CString& from, const CString& to) override { Record("renamed " + from.str() + " " + to.str()); }
  void OnFailed(const CString& from, const CString& to, ProbeResult why) override {
    Record("failed " + from.str() + " " + to.str() + " " + std::to_string(static_cast<int>(why)));
  }

 private:
  std::string Journal() const { return Exists(m_journal) ? ReadWholeFile(m_journal) : "<absent>"; }
  void Record(const std::string& event) { m_out.trace.push_back(Normalised(event + " | " + Journal(), m_dir)); }

  void Edit(JournalEdit edit, const std::string& line) {
    const std::string eol = kWindows ? "\r\n" : "\n";
    const bool present = Exists(m_journal);
    const std::string text = present ? ReadWholeFile(m_journal) : "";
    switch (edit) {
      case JournalEdit::none:
        break;
      case JournalEdit::remove:
        if (present) std::remove(m_journal.c_str());
        break;
      case JournalEdit::addLine:
        MakeFile(m_journal, text + line + eol);
        break;
      case JournalEdit::addLineWithoutEnd:
        MakeFile(m_journal, text + line);
        break;
      case JournalEdit::truncate:
        MakeFile(m_journal, "");
        break;
      case JournalEdit::editInPlace:
        // Same size, other bytes, stamped later, as an editor in another
        // program writes it.
        if (text.size() > eol.size()) {
          // The last byte of a name, so that the folder's path stays whole.
          std::string edited = text;
          char& byte = edited[text.size() - eol.size() - 1];
          byte = byte == 'Q' ? 'R' : 'Q';
          MakeFile(m_journal, edited);
          ShiftModifiedTime(m_journal, 5);
        }
        break;
      case JournalEdit::replace:
        if (present) ReplaceWithNewFile(m_journal, line + eol + text);
        break;
    }
  }

  const Scenario& m_s;
  std::string m_dir;
  std::string m_journal;
  Outcome& m_out;
  int m_examined = 0;
};

std::vector<std::string> FolderContents(const std::string& dir) {
  std::vector<std::string> contents;
  for (const std::string& name : ListNames(dir)) {
    const std::string path = dir + kPathSeparator + name;
    contents.push_back(name + "=" + ReadWholeFile(path));
  }
  if (Exists(dir + kPathSeparator + "sub")) {
    for (const std::string& name : ListNames(dir + kPathSeparator + "sub")) contents.push_back("sub/" + name);
  }
  return contents;
}

template <typename RunPass>
Outcome RunScenario(const Scenario& s, const std::string& journal, RunPass runPass) {
  TestDir dir;
  for (const std::string& name : s.files) {
    if (!Exists(dir / name)) MakeFile(dir / name, name);
  }
  for (const std::string& name : s.directories) {
    if (!Exists(dir / name)) MakeDirectory(dir / name);
  }
  for (const std::string& name : s.hidden) {
    const std::string hidden = kWindows ? name : "." + name;
    if (!Exists(dir / hidden)) {
      MakeFile(dir / hidden, hidden);
      MakeHidden(dir / hidden);
    }
  }
  const MetAgain extras(std::vector<CString>(s.metAgain.begin(), s.metAgain.end()));

  Outcome out;
  Recorder recorder(s, dir.path(), journal, out);
  CRenameJob job;
  job.SetUp(dir.path(), s.search, s.replace, s.replace.empty(), s.all);
  {
    std::unique_ptr<FileHold> hold;
    if (s.held >= 0) hold = std::make_unique<FileHold>(dir / s.files[static_cast<size_t>(s.held)]);
    // Immutable: no entry of the folder can be made, removed or renamed
    // (where the flag cannot be set, as without root, the folder stays as
    // it is for both passes).
    std::unique_ptr<FileFlag> frozen;
    if (s.readOnly) frozen = std::make_unique<FileFlag>(dir.path(), 'i');
    try {
      runPass(job, recorder);
    } catch (const CFileException& e) {
      out.errorCause = e.m_cause;
    }
  }
  job.GetCounts(&out.renamed, &out.failed);
  out.folder = FolderContents(dir.path());
  out.journalAfter = Exists(journal) ? Normalised(ReadWholeFile(journal), dir.path()) : "<absent>";
  std::remove(journal.c_str());
  return out;
}

class DifferentialPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OverrideCodePageForTests(932);
    SetTempDirectory(temp.path());
    ASSERT_TRUE(JournalPath(journal));
  }

  TempDirectoryRestored restored;
  TestDir temp;
  CString journal;
};

TEST_F(DifferentialPassTest, ShippedPassDoesWhatTheLiteralPassDoes) {
  // Under Wine every file operation costs a round trip to Wine's server.
  const unsigned scenarios = kWindows ? 80 : 400;
  for (unsigned seed = 1; seed <= scenarios; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const Scenario s = MakeScenario(seed);
    const Outcome reference =
        RunScenario(s, journal.str(), [](CRenameJob& job, CPassObserver& observer) { RunReferencePass(job, observer); });
    const Outcome shipped = RunScenario(s, journal.str(), [](CRenameJob& job, CPassObserver& observer) {
      COwnMetAgainMedium<CDiskMedium> disk;
      job.RunOver(disk, observer);
    });
    EXPECT_EQ(reference.trace, WithoutUntriedRenames(shipped.trace));
    EXPECT_EQ(reference.renamed, shipped.renamed);
    EXPECT_EQ(reference.failed, shipped.failed);
    EXPECT_EQ(reference.errorCause, shipped.errorCause);
    EXPECT_EQ(reference.folder, shipped.folder);
    EXPECT_EQ(reference.journalAfter, shipped.journalAfter);
    if (HasFailure()) break;
  }
}

}  // namespace

namespace {

// The one place where the shipped pass does otherwise, on purpose: a folder
// whose file system has no inode left for a new file. The literal pass's
// probe cannot create its empty file there, so it counts every file as
// failed although a rename needs no new inode; the shipped pass tries the
// rename first and renames them, as the user asked.
TEST_F(DifferentialPassTest, FolderWithNoRoomForANewFileIsRenamedAllTheSame) {
  TestDir root;
  const std::string folder = root / "full";
  MakeDirectory(folder);
  FullDirectory full(folder, FullDirectory::noFile, 2);
  if (!full.made()) GTEST_SKIP() << "no file system can be mounted here (it needs root)";
  MakeFile(folder + kPathSeparator + "a_IMG.txt", "a");
  MakeFile(folder + kPathSeparator + "b_IMG.txt", "b");
  {
    CFile another;
    ASSERT_FALSE(another.CreateNew((folder + kPathSeparator + "c").c_str())) << "the file system has room for a file";
  }

  struct Row {
    const char* pass;
    void (*run)(CRenameJob&, CPassObserver&);
    int32_t renamed, failed;
  } const rows[] = {
      {"literal", [](CRenameJob& job, CPassObserver& observer) { RunReferencePass(job, observer); }, 0, 2},
      {"shipped",
       [](CRenameJob& job, CPassObserver& observer) {
         COwnMetAgainMedium<CDiskMedium> disk;
         job.RunOver(disk, observer);
       },
       2, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.pass);
    FolderInvariant check(folder, {temp.path()}, {journal.str()});
    CRenameJob job;
    job.SetUp(folder, "IMG", "pic", 0, 1);
    CPassObserver quiet;
    row.run(job, quiet);
    int32_t renamed = 0, failed = 0;
    job.GetCounts(&renamed, &failed);
    EXPECT_EQ(row.renamed, renamed);
    EXPECT_EQ(row.failed, failed);
    EXPECT_TRUE(check.Holds(renamed, failed));
  }
}

}  // namespace
