// The command: the window's checks in the window's order and with its
// texts, then the same pass as the window's (or its dry run), the listing
// and the result text, and the exit status.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FileException.h"
#include "FolderLock.h"
#include "history/Store.h"
#include "history/Undo.h"
#include "history/Writer.h"
#include "ResultText.h"
#include "Messages.h"
#include "Options.h"
#include "PassContract.h"
#include "Output.h"
#include "PassListing.h"
#include "RenameJob.h"
#include "Terminal.h"
#include "plan/NameList.h"

class CHeldFolder;
struct CWalkItem;
class CNameMatcher;
class CPatternMatcher;

// --name-encoding's word for an encoding, as the history records it.
const char* EncodingName(NameEncoding encoding);

// Why an undo (a redo) left a file where it is (TrNoop), or null for a
// file it moved.
const char* WhyNotMoved(CUndoStep::Outcome outcome, CStackMove move);

// --atomic's take-back of the renames made, once the pass has stopped at a
// refused rename (`refused`) or at Ctrl-C: the pass's history entry ended,
// then undone through the history over the folder the pass still holds.
// `anyMade`: the pass made a rename. None in a dry run, which makes none.
using CTakeBack = std::function<CStackResult(bool refused, bool anyMade)>;

// What begins every line the program writes on standard error of its own.
constexpr char kProgramPrefix[] = "nomvane-cli: ";

// The exit statuses.
constexpr int kExitDone = 0;
constexpr int kExitSomeFailed = 1;
constexpr int kExitRefused = 2;
constexpr int kExitFileError = 3;
// Standard output could not be written: the listing of what was done, or
// the counts, are lost (the pass itself went on to its end).
constexpr int kExitOutputLost = 4;
// Ctrl-C (or SIGTERM) stopped the pass, dry run or undo between two files:
// the counts so far are shown, the history entry is ended, as the shells'
// 128 + SIGINT.
constexpr int kExitInterrupted = 130;

class CCommand {
 public:
  // `testSeam`, when given, hears every pass after the listing (main's
  // kill seam); null in every ordinary run.
  CCommand(CTerminal& terminal, COutput& output, CPassObserver* testSeam = nullptr)
      : m_terminal(terminal), m_output(output), m_listing(output), m_testSeam(testSeam) {}

  int Run(const std::vector<CommandArgument>& args);
  // A file error ended the pass (or a dry run's probe): the rename under
  // way and the error kind's text. The pass's journal goes, under its
  // folder's lock, now that the pass has let go of it.
  int ReportFileError(const CFileException& error);
  // The history could not record the rename under way: it is not made.
  // `pass`: a pass (which --no-history could run), not an undo or redo.
  int ReportHistoryRefusal(const CHistoryRefusal& refusal, bool pass);
  // What is lost when standard output could not be written (English, to be
  // translated): the help, the version, or the listing of what was done.
  const char* LostOutput() const { return m_lostOutput; }

 private:
  // A refusal: the message (English, translated here) with its operands,
  // and the short usage after it when `usage`.
  int Refuse(const char* message, const std::vector<MessageOperand>& operands, bool usage);
  // An undo or redo whose names mean other characters here.
  int RefuseOtherEncoding(uint64_t id, const CString& encoding);
  // The operand as the names' bytes, converted when the platform converts
  // (`convert`); false after refusing it with `refusal` (the operand, the
  // names' character set).
  bool NameText(const CommandArgument& operand, const char* refusal, bool convert, std::string& text, int& status);
  // The matcher of --regex and --ignore-case for the names' rule
  // (MatcherRefusal.h); false after refusing the pattern or the
  // replacement.
  bool CompileMatcher(const CommandOptions& options, const std::string& search, const std::string& replace,
                      CPatternMatcher& matcher, int& status);
  // After a pass that matched no name: a hint at --name-encoding cp932 when
  // names in DIR would be code page 932.
  void HintAtNameEncoding(const std::string& dir);
  // --undo and --history (HistoryCommands.cpp).
  int RunUndo(const CommandOptions& options);
  int RunHistory();
  // The history files found damaged since `told`, on standard error.
  void ReportProblems(const CHistory& history, size_t& told);
  // The names' character set that the pass recorded, for showing its names.
  void UseNamesOf(const CHistoryPass& pass);
  // --include, --exclude and --hidden (TreeCommand.cpp): the selection that
  // every pass of the command takes; none without them. False after
  // refusing a pattern.
  bool ChooseFiles(const CommandOptions& options, int& status);
  // One folder's pass, wired for the command line: the plan (RunPlan)
  // over the dry run's simulation, or over the disk with the history
  // (recorded in `run` when one is given; none with --no-history); the
  // listing and the test seam hear it. The folder is `held` where a
  // recursive run holds it already, else the job's folder resolved. A
  // refusal is told on standard error; a rename the history cannot record
  // raises CHistoryRefusal before it is made.
  PassOutcome RunPass(CRenameJob& job, const CommandOptions& options, CHistoryRun* run,
                      const CHeldFolder* held = nullptr);
  // The single folder's pass as a plan (PlanPass.cpp): the held folder
  // listed once, every new name computed and the whole batch planned
  // before the first rename, each step told to `steps` (the history first)
  // before it is made and after; the dry run makes none. The listing then
  // tells every file in the plan's order.
  // With --from, the new names are the list's (m_listText); a list that
  // cannot be taken is refused before anything is renamed: the pass ends
  // with nothing renamed, and m_list says why.
  // With --atomic, a plan in which any file fails renames nothing, and a
  // pass stopped by a refused rename or by Ctrl-C has its renames taken
  // back (`takeBack`): every file is then listed as not renamed, and one
  // that could not be taken back as such (m_takeBackFailed).
  PassOutcome RunPlan(CRenameJob& job, CPassMedium& medium, CPassObserver& steps, const CommandOptions& options,
                      const CTakeBack& takeBack = CTakeBack());
  // --from: the list's bytes into m_listText; false after refusing a list
  // that cannot be read.
  bool ReadList(const CommandOptions& options, int& status);
  // The list's refusal (m_list), with its line.
  int RefuseList(const CommandOptions& options);
  // --atomic's take-back (CTakeBack): `history` ended (stopped by the
  // refusal when `refused`), and its entry, `run`, undone over `held`, the
  // folder the pass holds, telling `seam` of each rename.
  CStackResult TakeBack(CHistoryWriter& history, const CHistoryRun& run, CPassMedium& held, const CString& heldDir,
                        CPassObserver& seam, bool refused, bool anyMade);
  // --recursive (TreeCommand.cpp): a pass over each folder of the tree,
  // after the checks of Run; `matcher` the one of --regex and
  // --ignore-case, or none.
  int RunTree(const CommandOptions& options, const CString& dir, const CString& search, const CString& replace,
              const CNameMatcher* matcher);
  // A folder of the tree by its path inside DIR (DIR itself as given).
  MessageOperand FolderOperand(const CString& dir, const std::vector<CString>& parts) const;
  // --atomic with -R: a file of the folder whose pass runs
  // (m_atomicTree.parts), by its path inside DIR.
  MessageOperand RunPathOperand(const CString& name) const;
  // --atomic with -R, after a pass took the run back: the files of the
  // run's other folders, each as taken back or not (m_atomicTree), under
  // the folders of `items` they are in.
  void ListTakenBackElsewhere(const std::vector<CWalkItem>& items);
  // Why no lock, or no journal, of the user's own could be had, and what
  // to do, on standard error.
  void TellPlaceFault(const CPlaceFault& fault);
  // Ctrl-C stopped the pass, dry run or undo (Interrupt.h).
  void TellInterrupted();
  // A note on standard error in the user's language.
  void Tell(const char* message, const std::vector<MessageOperand>& operands);

  CTerminal& m_terminal;
  COutput& m_output;
  CPassListing m_listing;
  CPassObserver* m_testSeam;
  bool m_json = false;
  // --atomic: a rename made could not be taken back (exit 3).
  bool m_takeBackFailed = false;
  // --atomic with -R: what the passes over the run's folders share
  // (TreeCommand.cpp).
  struct CAtomicTree {
    bool on = false;
    // Every folder planned first, as a dry run that lists and tells
    // nothing: a file that fails anywhere renames nothing anywhere.
    bool checking = false;
    int failures = 0;
    MessageOperand first = ProgramOperand("");  // the first file that fails, by its path inside DIR
    // Such a file was found: every folder's plan lists its files as not
    // renamed for it.
    bool failing = false;
    // The folder whose pass runs, inside DIR.
    std::vector<CString> parts;
    // A pass stopped (a refused rename, Ctrl-C) and took the whole run
    // back: the refused file by its path inside DIR, and why; the
    // take-back's steps in the run's other folders.
    bool stopped = false;
    bool interrupted = false;
    MessageOperand cause = ProgramOperand("");
    long reason = 0;
    std::vector<CUndoStep> elsewhere;
  };
  CAtomicTree m_atomicTree;
  const char* m_lostOutput = TrNoop("standard output could not be written: the listing of what was done is lost");
  std::unique_ptr<CPassFilter> m_selection;
  // --from: the list's bytes, and the list as the pass read it against
  // the folder: its renames, or why it was refused.
  std::string m_listText;
  CNameList m_list;
  // -e/--regex: the pattern whose replacement every planned pass of the
  // command expands file by file (its number from --start, its name's
  // parts, its folder, its dates); none without it.
  const CPatternMatcher* m_pattern = nullptr;
  long long m_firstNumber = 1;
};
