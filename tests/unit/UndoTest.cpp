// The rename history and its stack on real folders: what a pass records, the
// stack of undos and redos over one folder, undos cut short and finished,
// a run of folders as one entry, a history that cannot be written, and
// damaged or hostile history files, which are named and touch nothing.

#include <gtest/gtest.h>

#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <set>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "DiskMedium.h"
#include "DryRunMedium.h"
#include "FileException.h"
#include "FolderInvariant.h"
#include "LockHolder.h"
#include "CodePageForTests.h"
#include "Mbcs.h"
#include "RecordFile.h"
#include "RenameJob.h"
#include "System.h"
#include "TestDir.h"
#include "history/Store.h"
#include "history/Undo.h"

namespace {

using Folder = std::map<std::string, std::string>;  // name -> content

Folder Contents(const std::string& dir) {
  Folder contents;
  for (const std::string& name : ListNames(dir)) contents[name] = ReadWholeFile(dir + kPathSeparator + name);
  return contents;
}

// The media of an undo's folders.
template <class Medium>
std::unique_ptr<CPassMedium> Media() {
  return std::make_unique<Medium>();
}

// What the history records of a job, as the front ends hand it over.
CHistorySubject Subject(const CRenameJob& job) {
  return CHistorySubject{job.m_strDir, job.m_strSearch, job.m_strReplace, job.m_bReplaceAll != 0};
}

std::string Padded(uint64_t number) {
  char text[16];
  std::snprintf(text, sizeof text, "%010" PRIu64, number);
  return text;
}

// A test's own surroundings: the folder, the temporary directory and the
// history, side by side under one root that the folder check watches.
class HistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OverrideCodePageForTests(932);
    MakeDirectory(folder);
    MakeDirectory(temp);
    MakeDirectory(state);
    SetTempDirectory(temp);
    ASSERT_TRUE(SetStateDirectory(state));
  }
  std::unique_ptr<FolderInvariant> Check() const {
    return std::make_unique<FolderInvariant>(folder, std::vector<std::string>{root.path()},
                                             std::vector<std::string>{temp, state});
  }
  void MakeFiles(const std::vector<std::string>& names) const {
    for (const std::string& name : names) MakeFile(folder + kPathSeparator + name, name);
  }
  // A pass recorded as the window records it: on the disk, the history
  // hearing every rename first, going on where it cannot write.
  static void WindowsPass(CRenameJob& job) {
    CDiskMedium disk;
    CHistoryWriter history(Subject(job));
    job.RunOver(disk, history);
    history.Finish();
  }
  void Pass(const std::string& search, const std::string& replace, const std::string& dir = "") {
    CRenameJob job;
    job.SetUp(dir.empty() ? folder : dir, search, replace, replace.empty(), 1);
    WindowsPass(job);
  }
  std::string HistoryDir() const {
    CString dir;
    EXPECT_TRUE(QueryHistoryDirectory(dir));
    return dir.str();
  }

  // One --undo or --redo: of the folder's stack, or of the entry `id`.
  struct Move {
    bool taken = false;
    bool finishing = false;
    uint64_t id = 0;
    CStackChoice::Refusal refusal = CStackChoice::none;
    uint64_t inTheWay = 0;
    CStackResult result;
    std::vector<std::string> problems;
  };
  Move Stack(CStackMove move, uint64_t id = 0, bool dryRun = false, const std::string& dir = "") {
    Move out;
    CHistory history;
    EXPECT_TRUE(ReadHistory(history));
    const std::vector<CHistoryEntry> entries = HistoryEntries(history);
    const CStackChoice choice = id ? ChooseById(history, entries, id, move)
                                   : ChooseFromStack(history, entries, dir.empty() ? folder : dir, move);
    out.refusal = choice.refusal;
    if (choice.entry) out.inTheWay = LaterPassInTheWay(history, entries, *choice.entry, move);
    if (choice.entry && out.inTheWay == 0) {
      out.taken = true;
      out.finishing = choice.finishing;
      out.id = choice.entry->id;
      CPassObserver quiet;
      CHistoryOptions record;
      record.writeFirst = true;
      if (dryRun) {
        out.result = MoveEntry(history, *choice.entry, move, Media<CDryRunMedium>, quiet, nullptr);
      } else {
        out.result = MoveEntry(history, *choice.entry, move, Media<CDiskMedium>, quiet, &record);
      }
    }
    out.problems = history.problems;
    return out;
  }
  std::vector<CHistoryPass> Passes() {
    CHistory history;
    EXPECT_TRUE(ReadHistory(history));
    return history.passes;
  }

  TempDirectoryRestored restored;
  TestDir root;
  std::string folder = root / "folder";
  std::string temp = root / "temp";
  std::string state = root / "state";
};

TEST_F(HistoryTest, PassIsRecordedByItsRealFolderAndOutcomes) {
  MakeFiles({"IMG_1.jpg", "IMG_2.jpg", "IMG_IMG.jpg", "other.txt", "\x83\x41IMG.jpg"});
  // The folder spelled another way than the system spells it.
  Pass("IMG", "photo", folder + kPathSeparator + ".");
  const std::vector<CHistoryPass> passes = Passes();
  ASSERT_EQ(1u, passes.size());
  const CHistoryPass& pass = passes[0];
  CString real;
  ASSERT_TRUE(RealDirectoryPath(folder, real));
  EXPECT_EQ(real.str(), pass.dir.str());
  EXPECT_EQ(real.str(), pass.root.str());
  EXPECT_EQ(CHistoryKind::pass, pass.kind);
  EXPECT_EQ(ChosenEncodingName(), pass.encoding.str()) << "the names' set by its name, never \"auto\"";
  EXPECT_EQ(pass.sequence, pass.run) << "a lone pass is a run of its own";
  EXPECT_TRUE(pass.ended);
  EXPECT_EQ(4, pass.done);
  EXPECT_EQ(0, pass.unrecorded);
  EXPECT_FALSE(pass.recordsRead) << "the listing reads heads and end lines only";

  CHistory history;
  ASSERT_TRUE(ReadHistory(history));
  ASSERT_TRUE(ReadRecords(history, history.passes[0]));
  ASSERT_EQ(4u, history.passes[0].renames.size());
  for (const CHistoryRename& rename : history.passes[0].renames) {
    SCOPED_TRACE(rename.oldName.str());
    EXPECT_EQ(CHistoryRename::done, rename.outcome);
    EXPECT_EQ(std::string::npos, rename.oldName.str().find(kPathSeparator)) << "names only";
    EXPECT_TRUE(Exists(folder + kPathSeparator + rename.newName.str()));
  }
}

TEST_F(HistoryTest, RenameFoundTakenIsRecordedAsNotMadeAndNeverUndone) {
  MakeFiles({"IMG_1.jpg", "IMG_2.jpg", "photo_2.jpg"});
  const auto check = Check();
  Pass("IMG", "photo");
  CHistory history;
  ASSERT_TRUE(ReadHistory(history));
  ASSERT_EQ(1u, history.passes.size());
  EXPECT_EQ(1, history.passes[0].done);
  EXPECT_EQ(1, history.passes[0].failed);
  ASSERT_TRUE(ReadRecords(history, history.passes[0]));
  std::map<std::string, CHistoryRename::Outcome> outcomes;
  for (const CHistoryRename& rename : history.passes[0].renames) outcomes[rename.oldName.str()] = rename.outcome;
  EXPECT_EQ((std::map<std::string, CHistoryRename::Outcome>{{"IMG_1.jpg", CHistoryRename::done},
                                                            {"IMG_2.jpg", CHistoryRename::refused}}),
            outcomes);
  const Move undo = Stack(CStackMove::undo);
  ASSERT_EQ(1u, undo.result.steps.size()) << "only the rename that was made is taken back";
  EXPECT_EQ(CUndoStep::done, undo.result.steps[0].outcome);
  EXPECT_TRUE(check->Holds(0, 0));
}

TEST_F(HistoryTest, StackUndoesNewestFirstAndRedoesWhatTheUndosTookBack) {
  MakeFiles({"x1", "x2"});
  const auto check = Check();
  const Folder before = Contents(folder);
  Pass("x", "y");  // A
  Pass("1", "one");  // B
  const Folder afterA = {{"y1", "x1"}, {"y2", "x2"}};
  const Folder afterB = {{"yone", "x1"}, {"y2", "x2"}};
  ASSERT_EQ(afterB, Contents(folder));
  const uint64_t a = Passes()[0].run;

  EXPECT_EQ(Passes()[1].run, Stack(CStackMove::undo, a).inTheWay)
      << "an older pass under a later one is refused, naming the later";
  EXPECT_EQ(afterB, Contents(folder));

  const struct {
    CStackMove move;
    bool taken;
    Folder after;
  } rows[] = {
      {CStackMove::undo, true, afterA}, {CStackMove::undo, true, before},  {CStackMove::undo, false, before},
      {CStackMove::redo, true, afterA}, {CStackMove::redo, true, afterB},  {CStackMove::redo, false, afterB},
      {CStackMove::undo, true, afterA}, {CStackMove::redo, true, afterB},
  };
  int row = 0;
  for (const auto& step : rows) {
    SCOPED_TRACE("row " + std::to_string(row++));
    const Move move = Stack(step.move);
    EXPECT_EQ(step.taken, move.taken);
    EXPECT_FALSE(move.finishing);
    EXPECT_EQ(step.after, Contents(folder));
  }
  while (Stack(CStackMove::undo).taken) {
  }
  EXPECT_TRUE(check->Holds(0, 0));
}

TEST_F(HistoryTest, FolderChangedSinceThePassIsUndoneAsFarAsItCanAndFinishedLater) {
  MakeFiles({"x_gone", "x_replaced", "x_taken", "x_kept"});
  Pass("x_", "y_");
  std::remove((folder + kPathSeparator + "y_gone").c_str());
  ReplaceWithNewFile(folder + kPathSeparator + "y_replaced", "another file of the same name");
  MakeFile(folder + kPathSeparator + "x_taken", "a new file under the old name");
  const Folder changed = Contents(folder);

  const Move dry = Stack(CStackMove::undo, 0, true);
  EXPECT_EQ(changed, Contents(folder)) << "a dry run renames nothing";
  const Move undo = Stack(CStackMove::undo);
  std::map<std::string, CUndoStep::Outcome> outcomes;
  ASSERT_EQ(dry.result.steps.size(), undo.result.steps.size());
  for (size_t i = 0; i < undo.result.steps.size(); ++i) {
    const CUndoStep& step = undo.result.steps[i];
    SCOPED_TRACE(step.from.str());
    EXPECT_EQ(dry.result.steps[i].from, step.from) << "the dry run walks the undo's own steps";
    EXPECT_EQ(dry.result.steps[i].outcome, step.outcome);
    outcomes[step.from.str().substr(folder.size() + 1)] = step.outcome;
  }
  const std::map<std::string, CUndoStep::Outcome> expected = {
      {"y_gone", CUndoStep::gone},
      {"y_replaced", CUndoStep::changed},
      {"y_taken", CUndoStep::taken},
      {"y_kept", CUndoStep::done},
  };
  EXPECT_EQ(expected, outcomes);
  const Folder after = {{"x_kept", "x_kept"},
                        {"x_taken", "a new file under the old name"},
                        {"y_replaced", "another file of the same name"},
                        {"y_taken", "x_taken"}};
  EXPECT_EQ(after, Contents(folder)) << "nothing replaced, nothing lost";

  // The old name is free again: the next undo finishes this one instead of
  // redoing it, and then nothing is left that an undo could bring back.
  std::remove((folder + kPathSeparator + "x_taken").c_str());
  const Move finish = Stack(CStackMove::undo);
  EXPECT_TRUE(finish.finishing);
  EXPECT_EQ((Folder{{"x_kept", "x_kept"}, {"x_taken", "x_taken"}, {"y_replaced", "another file of the same name"}}),
            Contents(folder));
  EXPECT_FALSE(Stack(CStackMove::undo).taken) << "a gone or replaced file is no reason to take the pass again";
}

// Ends an undo in its middle, as a kill would: after its first rename,
// before the undo's end line. (The command line's tests kill real
// processes; this keeps the undo's own loop in view.)
class CutAfterFirstRename : public CPassObserver {
 public:
  void OnRenamed(const CString&, const CString&) override { throw std::runtime_error("cut"); }
};

TEST_F(HistoryTest, UndoCutShortIsFinishedAndAPassThatMovedNothingIsLeftBehind) {
  MakeFiles({"a1", "a2", "a3"});
  const auto check = Check();
  Pass("a", "b");  // A
  // B: killed between its first record and its rename: it moved nothing.
  {
    CRenameJob job;
    job.SetUp(folder, "b", "c", 0, 1);
    CHistoryWriter history(Subject(job));
    history.OnRenaming(folder + kPathSeparator + "b1", folder + kPathSeparator + "c1");
  }
  const Move nothing = Stack(CStackMove::undo);
  ASSERT_TRUE(nothing.taken);
  ASSERT_EQ(1u, nothing.result.steps.size());
  EXPECT_EQ(CUndoStep::already, nothing.result.steps[0].outcome);

  // A's undo, cut after its first rename.
  {
    CHistory history;
    ASSERT_TRUE(ReadHistory(history));
    const std::vector<CHistoryEntry> entries = HistoryEntries(history);
    const CStackChoice choice = ChooseFromStack(history, entries, folder, CStackMove::undo);
    ASSERT_NE(nullptr, choice.entry);
    CutAfterFirstRename cut;
    CHistoryOptions record;
    EXPECT_THROW(MoveEntry(history, *choice.entry, CStackMove::undo, Media<CDiskMedium>, cut, &record),
                 std::runtime_error);
  }
  EXPECT_EQ(2u, Contents(folder).count("b1") + Contents(folder).count("b2") + Contents(folder).count("b3"));
  const Move finish = Stack(CStackMove::undo);
  EXPECT_TRUE(finish.finishing) << "the undo cut short is finished, not toggled";
  EXPECT_EQ((Folder{{"a1", "a1"}, {"a2", "a2"}, {"a3", "a3"}}), Contents(folder));
  EXPECT_FALSE(Stack(CStackMove::undo).taken);
  EXPECT_TRUE(check->Holds(0, 0));
}

TEST_F(HistoryTest, UndoWhileAnotherCopyRunsOverTheFolderIsRefused) {
  MakeFiles({"a1"});
  Pass("a", "b");
  const Folder renamed = Contents(folder);
  {
    LockHolder other(folder, LockKind::folder);
    const Move undo = Stack(CStackMove::undo);
    EXPECT_FALSE(undo.result.busy.IsEmpty());
    EXPECT_TRUE(undo.result.steps.empty());
    EXPECT_EQ(renamed, Contents(folder));
  }
  EXPECT_TRUE(Stack(CStackMove::undo).result.busy.IsEmpty());
  EXPECT_EQ((Folder{{"a1", "a1"}}), Contents(folder)) << "refused, and not recorded as done";
}

TEST_F(HistoryTest, RecordedFileIsKnownByItsNumberSizeAndWriteNotItsDevice) {
  // A disk plugged in again: the same file system under another device
  // number, written into the record as if the pass had seen it there.
  MakeFiles({"IMG_1.jpg"});
  Pass("IMG", "photo");
  const std::vector<CHistoryPass> passes = Passes();
  ASSERT_EQ(1u, passes.size());
  const std::string path = HistoryDir() + kPathSeparator + passes[0].file.str();
  std::string text = ReadWholeFile(path);
  CFileState state;
  ASSERT_TRUE(CFile::GetState((folder + kPathSeparator + "photo_1.jpg").c_str(), state));
  const std::string identity = "\t" + std::to_string(state.volume) + "\t" + std::to_string(state.index) + "\t";
  const size_t at = text.find(identity);
  ASSERT_NE(std::string::npos, at) << text;
  text.replace(at, identity.size(), "\t" + std::to_string(state.volume + 77) + "\t" + std::to_string(state.index) + "\t");
  std::remove(path.c_str());
  MakeFile(path, text);
  const Move undo = Stack(CStackMove::undo);
  ASSERT_EQ(1u, undo.result.steps.size());
  EXPECT_EQ(CUndoStep::done, undo.result.steps[0].outcome);
  EXPECT_EQ((Folder{{"IMG_1.jpg", "IMG_1.jpg"}}), Contents(folder));
}

TEST_F(HistoryTest, RunOfFoldersIsOneEntryUndoneWhole) {
  const std::string one = folder + kPathSeparator + "one";
  const std::string two = folder + kPathSeparator + "two";
  MakeDirectory(one);
  MakeDirectory(two);
  MakeFile(one + kPathSeparator + "x1", "x1");
  MakeFile(two + kPathSeparator + "x2", "x2");
  MakeFiles({"x0"});
  const auto check = Check();
  CHistoryRun run;
  run.root = folder;
  for (const std::string& dir : {folder, one, two}) {
    CRenameJob job;
    job.SetUp(dir, "x", "y", 0, 1);
    CHistoryOptions options;
    options.run = &run;
    CHistoryWriter history(Subject(job), options);
    CDiskMedium disk;
    job.RunOver(disk, history);
    history.Finish();
  }
  CHistory history;
  ASSERT_TRUE(ReadHistory(history));
  const std::vector<CHistoryEntry> entries = HistoryEntries(history);
  ASSERT_EQ(1u, entries.size());
  EXPECT_EQ(3u, entries[0].members.size());
  EXPECT_EQ(run.id, entries[0].id);

  // Named by one of its folders, the run is undone whole, and so is the
  // undo: one entry.
  const Move undo = Stack(CStackMove::undo, 0, false, two);
  EXPECT_EQ(3u, undo.result.steps.size());
  EXPECT_TRUE(Exists(one + kPathSeparator + "x1"));
  CHistory after;
  ASSERT_TRUE(ReadHistory(after));
  EXPECT_EQ(2u, HistoryEntries(after).size());
  EXPECT_FALSE(Stack(CStackMove::undo, 0, false, folder).taken);
  EXPECT_TRUE(check->Holds(0, 0));
  // Runs are numbered one by one, however many folders each one has: the
  // run, its undo, then a lone pass.
  Pass("x", "w");
  CHistory last;
  ASSERT_TRUE(ReadHistory(last));
  std::vector<uint64_t> ids;
  for (const CHistoryEntry& entry : HistoryEntries(last)) ids.push_back(entry.id);
  EXPECT_EQ((std::vector<uint64_t>{1, 2, 3}), ids);
}

// Copies that begin runs at the same moment never share a number, each run
// keeps its own files, and the numbers go 1, 2, 3 without a gap.
TEST_F(HistoryTest, RunsBegunAtOnceTakeNumbersOfTheirOwnOneByOne) {
  const CString dir = HistoryDir().c_str();
  constexpr size_t kCopies = 8, kRuns = 12, kMembers = 3;
  std::vector<std::vector<CNewEntry>> made(kCopies);
  std::vector<std::thread> copies;
  copies.reserve(kCopies);
  for (size_t copy = 0; copy < kCopies; ++copy) {
    copies.emplace_back([&dir, &made, copy] {
      for (size_t i = 0; i < kRuns; ++i) {
        uint64_t run = 0;
        for (size_t member = 0; member < kMembers; ++member) {
          CRecordFile file;
          CNewEntry entry;
          if (!CreateEntry(dir, run, file, entry)) return;
          file.Finish();
          run = entry.run;
          made[copy].push_back(entry);
        }
      }
    });
  }
  for (std::thread& copy : copies) copy.join();
  std::map<uint64_t, std::vector<uint64_t>> runs;  // run -> its sequence numbers
  std::set<uint64_t> sequences;
  for (const auto& entries : made) {
    ASSERT_EQ(kRuns * kMembers, entries.size()) << "a copy could not make its entries";
    for (const CNewEntry& entry : entries) {
      runs[entry.run].push_back(entry.sequence);
      EXPECT_TRUE(sequences.insert(entry.sequence).second) << "sequence " << entry.sequence << " taken twice";
    }
  }
  ASSERT_EQ(kCopies * kRuns, runs.size());
  uint64_t expected = 1;
  for (const auto& run : runs) {
    EXPECT_EQ(expected++, run.first);
    EXPECT_EQ(kMembers, run.second.size()) << "run " << run.first << " shared";
    EXPECT_LE(run.first, run.second.front()) << "run " << run.first;
  }
}

// Sequence numbers are taken one at a time whoever takes them: entries of
// runs started at once (threads with files of their own meet the lock as
// other processes would) never share a number, and none is skipped. An
// entry's name holds its run's number too, so its exclusive create alone
// would let two runs take one number. A history kept without the counter
// (an older version's), or with one that holds no number, goes on after
// its highest entry.
TEST_F(HistoryTest, EntriesStartedAtOnceNeverShareASequenceNumber) {
  const CString dir = HistoryDir().c_str();
  const size_t kRuns = 4, kEach = 50;
  std::vector<std::thread> runs;
  runs.reserve(kRuns);
  for (size_t r = 0; r < kRuns; ++r) {
    runs.emplace_back([&dir, r] {
      for (size_t i = 0; i < kEach; ++i) {
        CRecordFile file;
        CNewEntry entry;
        CreateEntry(dir, uint64_t{1} + r, file, entry);
      }
    });
  }
  for (std::thread& run : runs) run.join();
  std::set<uint64_t> taken;
  size_t files = 0;
  for (const std::string& name : ListNames(dir.str())) {
    uint64_t sequence = 0, run = 0;
    if (!ParseEntryFileName(name, sequence, run)) continue;
    ++files;
    taken.insert(sequence);
  }
  EXPECT_EQ(kRuns * kEach, files);
  EXPECT_EQ(files, taken.size()) << "sequence numbers shared";
  EXPECT_EQ(uint64_t{kRuns * kEach}, taken.empty() ? 0 : *taken.rbegin());
  EXPECT_EQ(uint64_t{kRuns * kEach}, HighestSequence(dir));

  for (const char* counter : {"", "not a number\n"}) {
    MakeFile(dir.str() + kPathSeparator + "sequence", counter);
    MakeFile(dir.str() + kPathSeparator + EntryFileName(500, 500), "");
    CNewEntry entry;
    {
      CRecordFile file;
      ASSERT_TRUE(CreateEntry(dir, 7, file, entry));
    }
    EXPECT_EQ(501u, entry.sequence) << "counter '" << counter << "'";
    CFile::Remove((dir + kPathSeparator + entry.name.c_str()));
    CFile::Remove((dir + kPathSeparator + EntryFileName(500, 500).c_str()));
  }
}

TEST_F(HistoryTest, HistoryThatCannotBeWrittenStopsAWriteFirstPassAndNotTheWindows) {
  // A file where the history's folders would be.
  MakeFile(state + kPathSeparator + (kPathSeparator == '/' ? "nomvane" : "Nomvane"), "not a folder");
  MakeFiles({"IMG_1.jpg", "IMG_2.jpg"});
  const Folder before = Contents(folder);
  {
    CRenameJob job;
    job.SetUp(folder, "IMG", "photo", 0, 1);
    CHistoryOptions options;
    options.writeFirst = true;
    CHistoryWriter history(Subject(job), options);
    CDiskMedium disk;
    EXPECT_THROW(job.RunOver(disk, history), CHistoryRefusal);
  }
  EXPECT_EQ(before, Contents(folder)) << "not one file renamed unrecorded";

  const auto check = Check();
  CRenameJob job;
  job.SetUp(folder, "IMG", "photo", 0, 1);
  WindowsPass(job);
  int32_t renamed = 0, failed = 0;
  job.GetCounts(&renamed, &failed);
  EXPECT_EQ(2, renamed) << "the window's pass goes on as designed";
  EXPECT_TRUE(check->Holds(2, 0));
}

TEST_F(HistoryTest, WindowsPassWhoseHistoryFillsUpSaysHowManyRenamesItCouldNotRecord) {
#ifdef _WIN32
  GTEST_SKIP() << "no limit on a process's file size to set here";
#else
  // The history's file reaches the process's file size limit in the middle
  // of the pass, as on a full disk: the window's pass goes on, and its
  // history says how many renames it could not record. The names are long,
  // so that the history's records outgrow the journal's lines by far.
  std::vector<std::string> names;
  names.reserve(10);
  for (int i = 0; i < 10; ++i) names.push_back("IMG_" + std::to_string(i) + std::string(100, 'x'));
  MakeFiles(names);
  const auto check = Check();
  const size_t journal = 10 * (folder.size() + 1 + names[0].size() + 2);
  const rlim_t limit = static_cast<rlim_t>(journal + 300);
  ASSERT_LT(journal + 300, size_t{10} * 2 * names[0].size()) << "the history would not outgrow the limit";
  struct rlimit before;
  ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &before));
  void (*handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = before;
  small.rlim_cur = limit;
  ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
  Pass("IMG", "photo");
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, handler);
  EXPECT_TRUE(check->Holds(10, 0)) << "the pass itself renamed every file";

  const std::vector<CHistoryPass> passes = Passes();
  ASSERT_EQ(1u, passes.size());
  const int unrecorded = passes[0].unrecorded;
  EXPECT_GT(unrecorded, 0) << "the head's counter says the history is incomplete";
  const Move undo = Stack(CStackMove::undo);
  EXPECT_EQ(unrecorded, undo.result.unknown);
  EXPECT_EQ(static_cast<size_t>(10 - unrecorded), undo.result.steps.size());
  int stillRenamed = 0;
  for (const std::string& name : ListNames(folder)) stillRenamed += name.compare(0, 5, "photo") == 0 ? 1 : 0;
  EXPECT_EQ(unrecorded, stillRenamed) << "what the history did not know of stays renamed, and nothing else";
#endif
}

TEST_F(HistoryTest, KeepsTheNewestRunsWhateverTheirTimes) {
  MakeFiles({"a"});
  for (int i = 0; i < kHistoryRunsKept + 3; ++i) Pass(i % 2 ? "b" : "a", i % 2 ? "a" : "b");
  std::vector<CHistoryPass> passes = Passes();
  ASSERT_EQ(static_cast<size_t>(kHistoryRunsKept), passes.size());
  EXPECT_EQ(4u, passes.front().sequence) << "the oldest three went";
  // The clock gone back: the next pass is still the newest, and stays.
  const std::string newest = HistoryDir() + kPathSeparator + passes.back().file.str();
  std::string text = ReadWholeFile(newest);
  const size_t time = text.find("\tpass\t") + 6;
  text.replace(time, text.find('\t', time) - time, "99999999999999");
  std::remove(newest.c_str());
  MakeFile(newest, text);
  Pass("b", "a");
  passes = Passes();
  ASSERT_EQ(static_cast<size_t>(kHistoryRunsKept), passes.size());
  EXPECT_EQ(static_cast<uint64_t>(kHistoryRunsKept + 4), passes.back().sequence);
  EXPECT_EQ((Folder{{"a", "a"}}), Contents(folder));
  EXPECT_TRUE(Stack(CStackMove::undo).taken);
  EXPECT_EQ((Folder{{"b", "a"}}), Contents(folder)) << "the undo took the newest pass, not the latest time";
}

TEST_F(HistoryTest, WindowPassThatRenamedNothingDoesNotHideThePassBefore) {
  MakeFiles({"a1", "b1"});
  const auto check = Check();
  Pass("a", "c");  // a1 -> c1
  Pass("b", "c");  // b1 finds c1 taken: recorded, renamed nothing
  ASSERT_EQ(2u, Passes().size());
  const Move undo = Stack(CStackMove::undo);
  EXPECT_TRUE(undo.taken);
  EXPECT_EQ((Folder{{"a1", "a1"}, {"b1", "b1"}}), Contents(folder));
  EXPECT_TRUE(check->Holds(0, 0));
}

TEST_F(HistoryTest, PassStoppedByAFileErrorSaysSoWithItsCounts) {
  MakeFiles({"a1", "a2"});
  const auto check = Check();
  {
    // Neither file can be renamed, in a folder that takes new files: the
    // system refuses the first rename, and the window's pass ends there.
    FileHold one(folder + kPathSeparator + "a1");
    FileHold two(folder + kPathSeparator + "a2");
    if (!one.held() || !two.held()) GTEST_SKIP() << "no way to hold a file against renames here";
    CRenameJob job;
    job.SetUp(folder, "a", "b", 0, 1);
    EXPECT_THROW(WindowsPass(job), CFileException);
  }
  const std::vector<CHistoryPass> passes = Passes();
  ASSERT_EQ(1u, passes.size());
  EXPECT_EQ(CHistoryStop::fileError, passes[0].stop);
  EXPECT_TRUE(passes[0].ended) << "its counts are known";
  EXPECT_EQ(0, passes[0].done);
  EXPECT_EQ(1, passes[0].failed);
  EXPECT_FALSE(Stack(CStackMove::undo).taken) << "it renamed nothing";
  EXPECT_TRUE(check->Holds(0, 0));
}

// What the history keeps: a pruning with bounds smaller than the shipped
// ones, over entries recorded as passes record them.
class KeptHistoryTest : public HistoryTest {
 protected:
  void SetUp() override {
    HistoryTest::SetUp();
    for (const std::string& dir : {two, three}) MakeDirectory(dir);
    for (const std::string& dir : {folder, two, three}) MakeFile(dir + kPathSeparator + "a", dir);
  }
  // A writer over `dir` that recorded one real rename and is not finished.
  std::unique_ptr<CHistoryWriter> Started(const std::string& dir) {
    CRenameJob job;
    job.SetUp(dir, "a", "b", 0, 1);
    auto writer = std::make_unique<CHistoryWriter>(Subject(job));
    const std::string from = dir + kPathSeparator + (Exists(dir + kPathSeparator + "a") ? "a" : "b");
    const std::string to = dir + kPathSeparator + (from.back() == 'a' ? "b" : "a");
    writer->OnRenaming(from, to);
    EXPECT_EQ(0, std::rename(from.c_str(), to.c_str()));
    writer->OnRenamed(from, to);
    return writer;
  }
  void Whole(const std::string& dir) { Started(dir)->Finish(); }
  std::vector<uint64_t> Sequences() {
    std::vector<uint64_t> sequences;
    for (const CHistoryPass& pass : Passes()) sequences.push_back(pass.sequence);
    return sequences;
  }
  std::string two = root / "two";
  std::string three = root / "three";
};

TEST_F(KeptHistoryTest, OnlyEndedRunsGoTheOneThatEndedLongestAgoFirst) {
  const auto check = Check();
  std::unique_ptr<CHistoryWriter> longPass = Started(three);  // 1, ends after 4 began
  Whole(folder);                                              // 2
  Whole(folder);                                              // 3
  Started(two);                                               // 4: killed (never ended)
  longPass->Finish();
  longPass.reset();
  Whole(three);   // 5: the newest over three
  Whole(two);     // 6: the newest over two; 4 counts as ended here
  Whole(folder);  // 7: the newest over folder
  ASSERT_EQ((std::vector<uint64_t>{1, 2, 3, 4, 5, 6, 7}), Sequences());

  const struct {
    size_t runs;
    std::vector<uint64_t> kept;
  } rows[] = {
      {5, {1, 4, 5, 6, 7}},  // the long pass is as new as its end
      {3, {5, 6, 7}},        // the killed one as new as the next pass over its folder
      {1, {5, 6, 7}},        // the newest entry over each folder stays
  };
  for (const auto& row : rows) {
    SCOPED_TRACE("runs kept: " + std::to_string(row.runs));
    CHistoryBounds bounds;
    bounds.runs = row.runs;
    PruneHistory(bounds);
    EXPECT_EQ(row.kept, Sequences());
  }
  CHistory history;
  ASSERT_TRUE(ReadHistory(history));
  EXPECT_EQ(4u, history.dropped);
  EXPECT_TRUE(check->Holds(-1, -1));
}

TEST_F(KeptHistoryTest, RunningPassAndPassOfAKeptUndoStay) {
  const auto check = Check();
  std::unique_ptr<CHistoryWriter> running = Started(three);  // 1
  Whole(folder);                                             // 2
  ASSERT_TRUE(Stack(CStackMove::undo).taken);                // 3: the undo of 2
  Whole(two);                                                // 4
  Whole(two);                                                // 5
  CHistoryBounds bounds;
  bounds.runs = 1;
  bounds.bytes = 1;
  PruneHistory(bounds);
  EXPECT_EQ((std::vector<uint64_t>{1, 2, 3, 5}), Sequences());
  EXPECT_TRUE(Stack(CStackMove::redo).taken) << "the undone pass can still be redone";
  running->Finish();
  running.reset();
  EXPECT_TRUE(Stack(CStackMove::undo, 1).taken) << "the pass that ran through it all can be undone";
  EXPECT_EQ(three, ReadWholeFile(three + kPathSeparator + "a"));
  EXPECT_TRUE(check->Holds(-1, -1));
}

TEST_F(KeptHistoryTest, BytesBoundAfterManyBigPasses) {
  // Forty files of long names, renamed back and forth: about 14 KiB of
  // records a pass.
  const std::string tail(150, 'x');
  for (int i = 0; i < 40; ++i) MakeFile(folder + kPathSeparator + "a" + std::to_string(i) + tail, std::to_string(i));
  const auto check = Check();
  for (int i = 0; i < 12; ++i) Pass(i % 2 ? "b" : "a", i % 2 ? "a" : "b");
  const std::vector<CHistoryPass> passes = Passes();
  ASSERT_EQ(12u, passes.size());
  const uint64_t one = passes.back().bytes;
  CHistoryBounds bounds;
  bounds.bytes = 4 * one + one / 2;
  PruneHistory(bounds);
  uint64_t bytes = 0;
  for (const CHistoryPass& pass : Passes()) bytes += pass.bytes;
  EXPECT_LE(bytes, bounds.bytes);
  EXPECT_EQ(4u, Passes().size()) << "the newest four, and no fewer";
  EXPECT_EQ(12u, Passes().back().sequence);
  EXPECT_TRUE(check->Holds(0, 0));
}

// History files written by hand: damaged, hostile, or of another version.
// Each is named with what is wrong; what can be read of it is used where
// that is safe, and nothing outside the recorded folder is touched.
// A crafted history over folders of the test's own: a record is used only
// where it names a file directly in a folder recorded as its own real path.
// "F/../G", a "folder" that is a link to G, and a record naming a folder
// inside F are damage, named, and move nothing.
TEST_F(HistoryTest, HistoryNamingFoldersOrOtherSpellingsIsDamageAndMovesNothing) {
  const std::string f = root / "F", g = root / "G";
  MakeDirectory(f);
  MakeDirectory(g);
  MakeDirectory(f + kPathSeparator + "sub");
  MakeFile(g + kPathSeparator + "new1", "G's own file");
  const bool linked = MakeSymlink(g, root / "link");
  CString real;
  ASSERT_TRUE(RealDirectoryPath(root.path(), real));
  const std::string sep(1, kPathSeparator);
  auto history = [&](const std::string& dir, const std::string& newName, const std::string& statePath) {
    CFileState s;
    EXPECT_TRUE(CFile::GetState(statePath.c_str(), s)) << statePath;
    return "nomvane-history\t3\t0000000000\npass\t1\tpass\t1000\t" + dir + "\tauto\told\tnew\t0\t0\t1\t" + dir +
           "\nrename\told1\t" + newName + "\t" + std::to_string(s.volume) + "\t" + std::to_string(s.index) + "\t" +
           std::to_string(s.size) + "\t" + std::to_string(s.modified) + "\t" + std::to_string(s.born) + "\n" +
           "end\t1\t0\t0\t0\n";
  };
  const struct Row {
    const char* what;
    std::string text;
    bool skip;
  } rows[] = {
      {"F/../G", history(real.str() + sep + "F" + sep + ".." + sep + "G", "new1", g + sep + "new1"), false},
      {"F/.", history(real.str() + sep + "F" + sep + ".", "sub", f + sep + "sub"), false},
      {"a link to G", history(real.str() + sep + "link", "new1", g + sep + "new1"), !linked || kWindowsBuild},
      {"a folder inside F", history(real.str() + sep + "F", "sub", f + sep + "sub"), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Windows spells a folder by its full path, which a link does not
    // change: there the held folder keeps a pass inside what it opened.
    if (row.skip) continue;
    TestDir fresh;
    ASSERT_TRUE(SetStateDirectory(fresh.path()));
    MakeFile(HistoryDir() + sep + Padded(1) + "-" + Padded(1) + ".nvh", row.text);
    const Move undo = Stack(CStackMove::undo, 1);
    EXPECT_FALSE(undo.problems.empty()) << "named as damage";
    for (const CUndoStep& step : undo.result.steps) EXPECT_FALSE(IsDone(step.outcome)) << step.from.str();
    EXPECT_EQ((Folder{{"new1", "G's own file"}}), Contents(g));
    EXPECT_TRUE(IsDirectory(f + sep + "sub"));
    EXPECT_FALSE(Exists(f + sep + "old1"));
    EXPECT_FALSE(Exists(g + sep + "old1"));
  }
}

TEST(FileIdentityTest, BirthTimeTellsTheFileWhereBothStatesKnowIt) {
  CFileState recorded;
  recorded.index = 7;
  recorded.size = 10;
  recorded.modified = 100;
  recorded.born = 50;
  auto with = [&](void (*change)(CFileState&)) {
    CFileState state = recorded;
    change(state);
    return state;
  };
  const struct Row {
    const char* what;
    CFileState recorded, now;
    bool same;
  } rows[] = {
      {"written to since", recorded, with([](CFileState& s) { s.size = 20, s.modified = 200; }), true},
      {"made anew under the same number", recorded, with([](CFileState& s) { s.born = 60; }), false},
      {"another number", recorded, with([](CFileState& s) { s.index = 8; }), false},
      {"a folder under the number", recorded, with([](CFileState& s) { s.directory = true; }), false},
      {"no birth time now: size and write", recorded, with([](CFileState& s) { s.born = 0; }), true},
      {"no birth time now, written to", recorded, with([](CFileState& s) { s.born = 0, s.modified = 200; }), false},
      {"none recorded (format 2), unchanged", with([](CFileState& s) { s.born = 0; }), recorded, true},
      {"a folder without birth times, its contents renamed since: its number",
       with([](CFileState& s) { s.born = 0, s.directory = true; }),
       with([](CFileState& s) { s.born = 0, s.directory = true, s.size = 20, s.modified = 200; }), true},
      {"none recorded (format 2), touched", with([](CFileState& s) { s.born = 0; }),
       with([](CFileState& s) { s.modified = 200; }), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(row.same, IsSameFileSince(row.recorded, row.now));
  }
}

// The third format's files are undone as this one's; a folder is taken
// back only by a folder's record ("rename-folder", which only this format
// writes), a file never by one.
TEST_F(HistoryTest, HistoryOfFormat3IsUndoneAndAFolderOnlyByAFoldersRecord) {
  MakeFiles({"new1", "new3"});
  MakeDirectory(folder + kPathSeparator + "new2");
  MakeFile(folder + kPathSeparator + "new2" + kPathSeparator + "inside", "inside");
  CString real;
  ASSERT_TRUE(RealDirectoryPath(folder, real));
  const auto rename = [&](const char* kind, const std::string& number) {
    CFileState s;
    EXPECT_TRUE(CFile::GetState((folder + kPathSeparator + "new" + number).c_str(), s));
    return std::string(kind) + "\told" + number + "\tnew" + number + "\t" + std::to_string(s.volume) + "\t" +
           std::to_string(s.index) + "\t" + std::to_string(s.size) + "\t" + std::to_string(s.modified) + "\t" +
           std::to_string(s.born) + "\n";
  };
  const auto head = [&](const char* version, uint64_t sequence) {
    return std::string("nomvane-history\t") + version + "\t0000000000\t-\npass\t" + std::to_string(sequence) +
           "\tpass\t1000\t" + real.str() + "\tauto\told\tnew\t0\t0\t" + std::to_string(sequence) + "\t" +
           real.str() + "\n";
  };
  MakeFile(HistoryDir() + kPathSeparator + Padded(1) + "-" + Padded(1) + ".nvh",
           head("3", 1) + rename("rename", "1") + "end\t1\t0\t0\t0\t1\n");
  // A folder's record for a file, and the folder's own.
  MakeFile(HistoryDir() + kPathSeparator + Padded(2) + "-" + Padded(2) + ".nvh",
           head("4", 2) + rename("rename-folder", "3") + rename("rename-folder", "2") + "end\t2\t0\t0\t0\t2\n");
  const Move second = Stack(CStackMove::undo);
  EXPECT_TRUE(second.problems.empty()) << second.problems[0];
  EXPECT_EQ((Folder{{"new1", "new1"}, {"new3", "new3"}, {"old2", ""}}), Contents(folder))
      << "the folder back, the file its record took for a folder left alone";
  const Move first = Stack(CStackMove::undo);
  EXPECT_TRUE(first.problems.empty()) << first.problems[0];
  EXPECT_EQ((Folder{{"new3", "new3"}, {"old1", "new1"}, {"old2", ""}}), Contents(folder));
  EXPECT_EQ(std::vector<std::string>{"inside"}, ListNames(folder + kPathSeparator + "old2"));
}

TEST_F(HistoryTest, HistoryOfFormat2IsUndoneByNumberSizeAndLastWrite) {
  MakeFiles({"new1", "new2"});
  CFileState s1, s2;
  ASSERT_TRUE(CFile::GetState((folder + kPathSeparator + "new1").c_str(), s1));
  ASSERT_TRUE(CFile::GetState((folder + kPathSeparator + "new2").c_str(), s2));
  ShiftModifiedTime(folder + kPathSeparator + "new2", 100);  // touched after the pass
  CString real;
  ASSERT_TRUE(RealDirectoryPath(folder, real));
  std::string text = "nomvane-history\t2\t0000000000\npass\t1\tpass\t1000\t" + real.str() + "\tauto\told\tnew\t0\t0\t1\t" +
                     real.str() + "\n";
  for (const auto& file : {std::make_pair("1", s1), std::make_pair("2", s2)}) {
    text += std::string("rename\told") + file.first + "\tnew" + file.first + "\t" + std::to_string(file.second.volume) +
            "\t" + std::to_string(file.second.index) + "\t" + std::to_string(file.second.size) + "\t" +
            std::to_string(file.second.modified) + "\n";
  }
  MakeFile(HistoryDir() + kPathSeparator + Padded(1) + "-" + Padded(1) + ".nvh", text + "end\t2\t0\t0\t0\n");
  const Move undo = Stack(CStackMove::undo);
  EXPECT_TRUE(undo.problems.empty()) << undo.problems[0];
  EXPECT_EQ((Folder{{"new2", "new2"}, {"old1", "new1"}}), Contents(folder))
      << "without a birth time, a touched file is taken for another";
}

TEST_F(HistoryTest, DamagedOrHostileHistoryIsNamedAndTouchesNothingElse) {
  MakeFiles({"new1", "new2"});
  MakeFile(root / "victim", "outside the folder");
  CFileState s1, s2, victim;
  ASSERT_TRUE(CFile::GetState((root / "victim").c_str(), victim));
  ASSERT_TRUE(CFile::GetState((folder + kPathSeparator + "new1").c_str(), s1));
  ASSERT_TRUE(CFile::GetState((folder + kPathSeparator + "new2").c_str(), s2));
  CString real;
  ASSERT_TRUE(RealDirectoryPath(folder, real));
  auto head = [&](uint64_t sequence, const char* kind, uint64_t target, const std::string& counter = "0000000000") {
    return "nomvane-history\t2\t" + counter + "\npass\t" + std::to_string(sequence) + "\t" + kind + "\t1000\t" +
           real.str() + "\tauto\told\tnew\t0\t" + std::to_string(target) + "\t" + std::to_string(sequence) + "\t" +
           real.str() + "\n";
  };
  auto rename = [](const std::string& from, const std::string& to, const CFileState& s) {
    return "rename\t" + from + "\t" + to + "\t" + std::to_string(s.volume) + "\t" + std::to_string(s.index) + "\t" +
           std::to_string(s.size) + "\t" + std::to_string(s.modified) + "\n";
  };
  // The third format's head: STOP after the counter.
  auto head3 = [&](uint64_t sequence, const std::string& stop) {
    return "nomvane-history\t3\t0000000000\t" + stop + "\n" + head(sequence, "pass", 0).substr(29);
  };
  const std::string good = rename("old1", "new1", s1);
  const std::string outside = kPathSeparator == '/' ? "../victim" : "..\\victim";
  const struct Row {
    const char* what;
    std::vector<std::pair<uint64_t, std::string>> files;  // sequence (= run), text
    Folder after;       // the folder after one --undo
    bool problem;       // a file is named as damaged
    int unknown;        // renames the undo says it cannot know of
  } rows[] = {
      {"a name reaching out of the folder, behind a good record",
       {{1, head(1, "pass", 0) + good + rename("victim", outside, victim) + "end\t2\t0\t0\t0\n"}},
       {{"old1", "new1"}, {"new2", "new2"}}, true, 0},
      {"an absolute path as a name",
       {{1, head(1, "pass", 0) + rename(root / "victim", "new2", s2)}}, {{"new1", "new1"}, {"new2", "new2"}}, true, 0},
      {"a name with a separator", {{1, head(1, "pass", 0) + rename("sub" + std::string(1, kPathSeparator) + "x", "new2", s2)}},
       {{"new1", "new1"}, {"new2", "new2"}}, true, 0},
      {"the parent as a name", {{1, head(1, "pass", 0) + rename("..", "new2", s2)}},
       {{"new1", "new1"}, {"new2", "new2"}}, true, 0},
      {"an undo naming itself", {{1, head(1, "pass", 0) + good}, {2, head(2, "undo", 2) + "end\t0\t0\t0\t0\n"}},
       {{"old1", "new1"}, {"new2", "new2"}}, true, 0},
      {"two undos naming each other",
       {{1, head(1, "pass", 0) + good}, {2, head(2, "undo", 3)}, {3, head(3, "undo", 2)}},
       {{"old1", "new1"}, {"new2", "new2"}}, true, 0},
      {"a zero byte in a record", {{1, head(1, "pass", 0) + good + "rename\tnew2" + std::string(1, '\0') + "x\t1\t2\t3\t4\n"}},
       {{"old1", "new1"}, {"new2", "new2"}}, true, 0},
      {"an unknown version", {{1, "nomvane-history\t4\t0000000000\n" + head(1, "pass", 0).substr(29) + good}},
       {{"new1", "new1"}, {"new2", "new2"}}, true, 0},
      {"an unknown reason to stop", {{1, head3(1, "X") + good + "end\t1\t0\t0\t0\t1\n"}},
       {{"new1", "new1"}, {"new2", "new2"}}, true, 0},
      {"an end before its beginning", {{5, head3(5, "-") + good + "end\t1\t0\t0\t0\t4\n"}},
       {{"old1", "new1"}, {"new2", "new2"}}, true, 0},
      {"bytes after the end line", {{1, head3(1, "-") + good + "end\t1\t0\t0\t0\t1\nrename\tx"}},
       {{"old1", "new1"}, {"new2", "new2"}}, true, 0},
      {"a time beyond any clock's",
       {{1, [&] {
           std::string text = head3(1, "-") + good;
           text.replace(text.find("\t1000\t"), 6, "\t9223372036854775808\t");
           return text;
         }()}},
       {{"new1", "new1"}, {"new2", "new2"}}, true, 0},
      {"a pass that a file error stopped",
       {{1, head3(1, "F") + good + rename("new2", "x", s2) + "refused\nend\t1\t1\t0\t0\t1\n"}},
       {{"old1", "new1"}, {"new2", "new2"}}, false, 0},
      {"renames the pass could not record", {{1, head(1, "pass", 0, "0000000002") + good + "end\t3\t0\t2\t0\n"}},
       {{"old1", "new1"}, {"new2", "new2"}}, false, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TestDir fresh;
    ASSERT_TRUE(SetStateDirectory(fresh.path()));
    const std::string dir = HistoryDir();
    for (const auto& file : row.files) {
      MakeFile(dir + kPathSeparator + Padded(file.first) + "-" + Padded(file.first) + ".nvh", file.second);
    }
    const Move undo = Stack(CStackMove::undo);
    EXPECT_EQ(row.after, Contents(folder));
    EXPECT_EQ("outside the folder", ReadWholeFile(root / "victim"));
    EXPECT_EQ(row.problem, !undo.problems.empty()) << (undo.problems.empty() ? "" : undo.problems[0]);
    for (const std::string& problem : undo.problems) EXPECT_EQ(0u, problem.find("00000000")) << problem;
    EXPECT_EQ(row.unknown, undo.result.unknown);
    // Back as the row found it.
    if (Exists(folder + kPathSeparator + "old1")) {
      CFile::Rename((folder + kPathSeparator + "old1").c_str(), (folder + kPathSeparator + "new1").c_str());
    }
  }

  // A file of the first format is counted and left alone.
  TestDir old;
  ASSERT_TRUE(SetStateDirectory(old.path()));
  MakeFile(HistoryDir() + kPathSeparator + "20261218-101010-000-42-00.nvh",
           "nomvane-history\t1\npass\tpass\t1\trel\ts\tr\t1\t\nrename\trel/new1\trel/x\t1\t2\t3\t4\n");
  CHistory history;
  ASSERT_TRUE(ReadHistory(history));
  EXPECT_EQ(1, history.oldFormat);
  EXPECT_TRUE(history.passes.empty());
}

TEST(HistoryFormatTest, TextsAndNamesWithAnyBytesComeBackWhole) {
  TempDirectoryRestored restored;
  TestDir root;
  SetStateDirectory(root / "state");
  MakeDirectory(root / "state");
  const std::string text = std::string("a\tb\nc\r%d\x01\x7F\x83\x41", 12);
  // A name as the platform allows it: a tab and a line end only on POSIX.
  const std::string name = kPathSeparator == '/' ? std::string("n\t%1\n\x83\x5C", 7) : "n %1 \x83\x5C";
  MakeFile(root / name, "x");
  CRenameJob job;
  job.SetUp(root.path(), text, text + "2", 0, 0);
  CHistoryWriter history(Subject(job));
  history.OnRenaming(root / name, root / (name + "2"));
  history.OnRenamed(root / name, root / (name + "2"));
  history.Finish();
  CHistory read;
  ASSERT_TRUE(ReadHistory(read));
  ASSERT_EQ(1u, read.passes.size());
  EXPECT_EQ(text, read.passes[0].search.str());
  EXPECT_EQ(text + "2", read.passes[0].replace.str());
  ASSERT_TRUE(ReadRecords(read, read.passes[0]));
  ASSERT_EQ(1u, read.passes[0].renames.size());
  EXPECT_EQ(name, read.passes[0].renames[0].oldName.str());
  EXPECT_EQ(name + "2", read.passes[0].renames[0].newName.str());

  // Outcomes: a refusal follows its rename; the last rename of a pass that
  // did not end may or may not have been made; a cut last line is not read.
  const std::string d = kPathSeparator == '/' ? "/d" : "C:\\d";
  const std::string head =
      "nomvane-history\t2\t0000000000\npass\t5\tpass\t1\t" + d + "\tauto\ts\tr\t1\t0\t5\t" + d + "\n";
  const std::string a = "rename\ta\tb\t1\t2\t3\t4\n";
  const std::string c = "rename\tc\td\t1\t2\t3\t4\n";
  const struct {
    std::string records;
    std::vector<CHistoryRename::Outcome> outcomes;
    bool ended;
  } rows[] = {
      {a + c + "refused\n", {CHistoryRename::done, CHistoryRename::refused}, false},
      {a + c, {CHistoryRename::done, CHistoryRename::unknown}, false},
      {a + c + "end\t2\t0\t0\t0\n", {CHistoryRename::done, CHistoryRename::done}, true},
      {a + "rename\tc\td\t1", {CHistoryRename::unknown}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.records);
    CHistoryPass pass;
    ASSERT_TRUE(ParseHistory(head + row.records, pass));
    EXPECT_TRUE(pass.damage.empty()) << pass.damage;
    std::vector<CHistoryRename::Outcome> outcomes;
    for (const CHistoryRename& rename : pass.renames) outcomes.push_back(rename.outcome);
    EXPECT_EQ(row.outcomes, outcomes);
    EXPECT_EQ(row.ended, pass.ended);
  }
}

TEST(RecordFileTest, RecordsComeBackWholeAndACounterIsRewrittenInPlace) {
  TestDir dir;
  const std::string path = dir / "records";
  std::string expected;
  {
    CRecordFile file;
    ASSERT_TRUE(file.Create(path.c_str()));
    EXPECT_FALSE(CRecordFile().Create(path.c_str())) << "an existing file is never opened";
    for (int i = 0; expected.size() < size_t{700} * 1024; ++i) {
      const std::string record = "record " + std::to_string(i) + std::string(static_cast<size_t>(i % 5000), 'r') + "\n";
      ASSERT_TRUE(file.Append(record.data(), record.size()));
      expected += record;
    }
    ASSERT_TRUE(file.WriteAt(7, "X", 1));
    expected[7] = 'X';
    EXPECT_FALSE(file.WriteAt(expected.size(), "Y", 1)) << "in place only";
    EXPECT_TRUE(file.Finish());
  }
  EXPECT_EQ(expected.size(), ReadWholeFile(path).size());
  EXPECT_TRUE(expected == ReadWholeFile(path)) << "the bytes, in their order, and nothing behind them";
}

}  // namespace
