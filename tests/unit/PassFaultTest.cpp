// The pass against faults of the disk and of other programs: one row each,
// made on the real file system (natively and under Wine, wherever it can
// be made), ending as the program promises (a message, a file error or the
// counts) and with the one check of the folder holding. A row that acts in
// the middle of the pass does it at a fixed point through the pass's
// observer, as another program could at that moment.

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "MetAgainMedium.h"
#include "LinuxState.h"
#include "PassArea.h"

namespace {

const char kJournalCaption[] = "ファイル作成エラー";

// A point of the pass: the n-th examined file, or the n-th rename just
// before or just after it is made (with its full paths).
struct Moment {
  enum Kind { examined, renaming, renamed } kind;
  int count;
  std::string from;
  std::string to;
};

class MomentObserver : public CPassObserver {
 public:
  explicit MomentObserver(std::function<void(const Moment&)> act) : m_act(std::move(act)) {}
  void OnExamined() override { m_act({Moment::examined, ++m_examined, "", ""}); }
  void OnRenaming(const CString& from, const CString& to) override {
    m_act({Moment::renaming, ++m_renaming, from.str(), to.str()});
  }
  void OnRenamed(const CString& from, const CString& to) override {
    m_act({Moment::renamed, ++m_renamed, from.str(), to.str()});
  }

 private:
  std::function<void(const Moment&)> m_act;
  int m_examined = 0;
  int m_renaming = 0;
  int m_renamed = 0;
};

// One row's run: the area, the check, and what holds the fault.
struct FaultCase {
  PassArea area;
  std::unique_ptr<FolderInvariant> check;
  std::map<std::string, std::shared_ptr<void>> holds;
  std::string whyNot;  // set where the fault cannot be made here

  bool Flag(const std::string& path, char flag) {
    auto made = std::make_shared<FileFlag>(path, flag);
    if (!made->made()) return Cannot(std::string("no Linux file flag '") + flag + "' here (it needs root)");
    holds[path + flag] = made;
    return true;
  }
  bool Hold(const std::string& key, const std::string& path) {
    auto held = std::make_shared<FileHold>(path);
    if (!held->held()) return Cannot("no way to hold a file against renames here");
    holds[key] = held;
    return true;
  }
  void Release(const std::string& key) { holds.erase(key); }
  bool PlantFifo(const std::string& path) {
    auto fifo = std::make_shared<Fifo>(path);
    if (!fifo->made()) return Cannot("no FIFO can be made here");
    holds["fifo"] = fifo;
    return true;
  }
  bool Full(FullDirectory::Room room) {
    auto full = std::make_shared<FullDirectory>(area.temp, room);
    if (!full->made()) return Cannot("no file system can be mounted here (it needs root)");
    holds["full"] = full;
    return true;
  }
  // Whether the row's fault can be made before the pass starts, tried on a
  // scratch file of the area.
  bool CanHoldFiles() {
    const std::string scratch = area.root / "scratch";
    MakeFile(scratch);
    const bool can = Hold("scratch", scratch);
    Release("scratch");
    std::remove(scratch.c_str());
    return can;
  }
  bool CanFlag() {
    const std::string scratch = area.root / "scratch";
    MakeDirectory(scratch);
    const bool can = Flag(scratch, 'i');
    holds.clear();
    return can;
  }
  bool Cannot(const std::string& why) {
    whyNot = why;
    return false;
  }
  // The matching file of the row other than the one being renamed.
  std::string Other(const Moment& moment) const {
    return area.NameOf(moment.from) == "a_IMG.txt" ? "b_IMG.txt" : "a_IMG.txt";
  }
};

struct FaultRow {
  const char* name;
  std::vector<std::string> files;
  const char* search;
  const char* replace;
  int all;
  std::vector<std::string> metAgain;  // names the listing yields again after the real ones
  // Makes the fault before the pass; false where it cannot be made here.
  std::function<bool(FaultCase&)> before;
  // Acts at points of the pass.
  std::function<void(FaultCase&, const Moment&)> during;
  std::vector<std::string> leftovers;  // empty files the pass may leave
  // The end: the counts (below 0: as the disk shows), the caption of the
  // box shown (or none), the file error's kind, and whether the journal
  // stays behind.
  int renamed;
  int failed;
  const char* box;
  int error;
  bool journalStays;
};

void PrintTo(const FaultRow& row, std::ostream* os) { *os << row.name; }

bool Nothing(FaultCase&) { return true; }
void Never(FaultCase&, const Moment&) {}

const std::vector<std::string> kTwoToRename = {"a_IMG.txt", "b_IMG.txt", "c.txt"};

const FaultRow kRows[] = {
    // A rename refused by the file system: the file error, with the files
    // renamed before it kept and counted.
    {"RenameOfAFileHeldByAnotherProgram", kTwoToRename, "IMG", "pic", 1, {},
     [](FaultCase& c) { return c.CanHoldFiles(); },
     [](FaultCase& c, const Moment& m) {
       if (m.kind == Moment::renaming && m.count == 2) c.Hold("file", m.from);
     },
     {}, 1, 0, nullptr, kWindows ? CFileException::sharingViolation : CFileException::accessDenied, true},
    // The folder made read-only just before a rename is tried: the rename
    // is refused, and the probe that follows finds that no file can be
    // made there, as it would have at the pass's start: the file counts as
    // failed and the pass goes on.
    {"FolderMadeReadOnlyJustBeforeARename", kTwoToRename, "IMG", "pic", 1, {},
     [](FaultCase& c) { return c.CanFlag(); },
     [](FaultCase& c, const Moment& m) {
       if (m.kind == Moment::renaming && m.count == 1) c.Flag(c.area.folder, 'i');
     },
     {}, 0, 2, nullptr, kNoError, false},
    // The probe's creation refused: every file counts as failed.
    {"ProbeInAReadOnlyFolder", kTwoToRename, "IMG", "pic", 1, {},
     [](FaultCase& c) { return c.Flag(c.area.folder, 'i'); }, Never,
     {}, 0, 2, nullptr, kNoError, false},
    // The probe's file cannot be removed again: the file error, the empty
    // file left under the new name. (Under Wine the removal reports success
    // and the file stays, so the rename onto it fails instead: the same end.)
    {"ProbesFileInAnAppendOnlyFolder", kTwoToRename, "IMG", "pic", 1, {},
     [](FaultCase& c) { return c.Flag(c.area.folder, 'a'); }, Never,
     {"a_pic.txt", "b_pic.txt"}, 0, 0, nullptr, CFileException::accessDenied, true},
    // The journal: its place taken, a left-over one held or in a read-only
    // directory.
    {"JournalsPlaceTakenByADirectory", kTwoToRename, "IMG", "pic", 1, {},
     [](FaultCase& c) {
       MakeDirectory(c.area.journal);
       return true;
     },
     Never, {}, 0, 0, kJournalCaption, kNoError, true},
    {"LeftOverJournalHeldByAnotherProgram", kTwoToRename, "IMG", "pic", 1, {},
     [](FaultCase& c) {
       MakeFile(c.area.journal, "left over\n");
       return c.Hold("journal", c.area.journal);
     },
     Never, {}, 0, 0, nullptr, kWindows ? CFileException::sharingViolation : CFileException::accessDenied, true},
    // A read-only journal is read (it asks for reading only); on Windows its
    // removal then raises, as any refused removal; Linux removes it.
    {"LeftOverJournalThatIsReadOnly", kTwoToRename, "IMG", "pic", 1, {},
     [](FaultCase& c) {
       MakeFile(c.area.journal, "left over\n");
       MakeReadOnly(c.area.journal);
       return true;
     },
     Never, {}, kWindows ? 0 : 2, 0, nullptr, kWindows ? CFileException::accessDenied : kNoError, kWindows},
    // As root, Wine opens a read-only file for writing all the same; an
    // immutable journal cannot be written by anyone, and is still read.
    // Linux refuses its removal. Under Wine the removal reports success and
    // the journal stays: its line keeps a_IMG.txt from the pass.
    {"LeftOverJournalThatCannotBeWritten", kTwoToRename, "IMG", "pic", 1, {},
     [](FaultCase& c) {
       MakeFile(c.area.journal, c.area.folder + kPathSeparator + "a_IMG.txt\n");
       return c.Flag(c.area.journal, 'i');
     },
     Never, {}, kWindows ? 1 : 0, 0, nullptr, kWindows ? kNoError : CFileException::accessDenied, true},
    // A FIFO planted at the journal's place: opened without blocking, it is
    // refused on Linux as no regular file; under Wine it opens, reads empty,
    // and its removal at the start fails (Windows error 1). (It stays, but
    // Wine's attribute lookup does not see it.)
    {"FifoAtTheJournalsPlace", kTwoToRename, "IMG", "pic", 1, {},
     [](FaultCase& c) { return c.PlantFifo(c.area.journal); }, Never,
     {}, 0, 0, kWindows ? nullptr : kJournalCaption, kWindows ? CFileException::genericException : kNoError,
     !kWindows},
    // Under Wine the removal at the start reports success and the journal
    // stays: its line keeps a_IMG.txt from the pass (nothing is lost or
    // renamed twice; the file is only not renamed).
    {"LeftOverJournalInAReadOnlyTemporaryDirectory", kTwoToRename, "IMG", "pic", 1, {},
     [](FaultCase& c) {
       MakeFile(c.area.journal, c.area.folder + kPathSeparator + "a_IMG.txt\n");
       return c.Flag(c.area.temp, 'i');
     },
     Never, {}, kWindows ? 1 : 0, 0, nullptr, kWindows ? kNoError : CFileException::accessDenied, true},
    // The temporary directory missing, read-only or full.
    {"TemporaryDirectoryMissing", kTwoToRename, "IMG", "pic", 1, {},
     [](FaultCase& c) {
       c.area.PointTemp(c.area.root / "missing");
       return true;
     },
     Never, {}, 0, 0, kJournalCaption, kNoError, false},
    {"TemporaryDirectoryReadOnly", kTwoToRename, "IMG", "pic", 1, {},
     [](FaultCase& c) { return c.Flag(c.area.temp, 'i'); }, Never,
     {}, 0, 0, kJournalCaption, kNoError, false},
    {"TemporaryDirectoryFullWithoutRoomForAFile", kTwoToRename, "IMG", "pic", 1, {},
     [](FaultCase& c) { return c.Full(FullDirectory::noFile); }, Never,
     {}, 0, 0, kJournalCaption, kNoError, false},
    // The journal is created, but no line fits: nothing is reported, and
    // the files renamed stay protected when the listing meets them again.
    {"TemporaryDirectoryFullWithoutRoomForALine", {"aq", "bq"}, "q", "qq", 0, {"aqq", "bqq"},
     [](FaultCase& c) { return c.Full(FullDirectory::noByte); }, Never,
     {}, 2, 0, nullptr, kNoError, false},
    // An append refused while another program holds the journal, which it
    // lets go before the pass ends.
    {"AppendWhileAnotherProgramHoldsTheJournal", {"aq", "c"}, "q", "qq", 0, {"aqq", "c"},
     [](FaultCase& c) { return c.CanHoldFiles(); },
     [](FaultCase& c, const Moment& m) {
       if (m.kind == Moment::renamed && m.count == 1) c.Hold("journal", c.area.journal);
       if (m.kind == Moment::examined) c.Release("journal");
     },
     {}, 1, 0, nullptr, kNoError, false},
    // The folder's files changed by another program during the pass. The
    // listing was read before: Wine reads a directory whole at its first
    // find, a Linux listing of a few entries comes in one read; a new file
    // may still be met natively.
    {"FileAddedDuringThePass", kTwoToRename, "IMG", "pic", 1, {}, Nothing,
     [](FaultCase& c, const Moment& m) {
       if (m.kind == Moment::examined && m.count == 1) c.check->AddFile("d_IMG.txt", "d_IMG.txt");
     },
     {}, kWindows ? 2 : -1, 0, nullptr, kNoError, false},
    {"FileRemovedDuringThePass", kTwoToRename, "IMG", "pic", 1, {}, Nothing,
     [](FaultCase& c, const Moment& m) {
       if (m.kind == Moment::renaming && m.count == 1) c.check->RemoveFile(c.Other(m));
     },
     {}, 1, 0, nullptr, CFileException::fileNotFound, true},
    {"FileRenamedByAnotherProgramDuringThePass", kTwoToRename, "IMG", "pic", 1, {}, Nothing,
     [](FaultCase& c, const Moment& m) {
       if (m.kind == Moment::renaming && m.count == 1) c.check->RenameFile(c.Other(m), "moved.txt");
     },
     {}, 1, 0, nullptr, CFileException::fileNotFound, true},
    // Nothing is ever renamed over another file, even one that came just
    // before the rename: the rename is refused, and the file counts as
    // failed as any whose new name is taken.
    {"NewNameTakenJustBeforeTheRename", kTwoToRename, "IMG", "pic", 1, {}, Nothing,
     [](FaultCase& c, const Moment& m) {
       if (m.kind == Moment::renaming && m.count == 1) c.check->AddFile(c.area.NameOf(m.to), "another program's");
     },
     {}, 1, 1, nullptr, kNoError, false},
};

class PassFaultTest : public ::testing::TestWithParam<FaultRow> {};

TEST_P(PassFaultTest, EndsAsPromisedAndLosesNothing) {
  const FaultRow& row = GetParam();
  FaultCase c;
  c.area.MakeFiles(row.files);
  if (!row.before(c)) GTEST_SKIP() << c.whyNot;
  // Recorded after the fault is made: what it made is no change of the pass.
  c.check = c.area.Record();
  for (const std::string& name : row.leftovers) c.check->AllowLeftover(name);
  PassResult result;
  {
    const MetAgain extras(std::vector<CString>(row.metAgain.begin(), row.metAgain.end()));
    CRenameJob job;
    job.SetUp(c.area.folder, row.search, row.replace, row.replace[0] == '\0', row.all);
    MomentObserver observer([&](const Moment& m) { row.during(c, m); });
    result = RunPass(job, &observer);
  }

  EXPECT_TRUE(c.check->Holds(result.renamed, result.failed));
  if (row.renamed >= 0) {
    EXPECT_EQ(row.renamed, result.renamed);
  }
  EXPECT_EQ(row.failed, result.failed);
  EXPECT_EQ(row.box ? row.box : "", BoxCaption(result));
  EXPECT_EQ(row.error, result.error);
  EXPECT_EQ(row.journalStays, Exists(c.area.journal));
  c.holds.clear();
  if (Exists(c.area.journal) && !IsDirectory(c.area.journal)) std::remove(c.area.journal.c_str());
}

INSTANTIATE_TEST_SUITE_P(Rows, PassFaultTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<FaultRow>& info) { return std::string(info.param.name); });

}  // namespace
