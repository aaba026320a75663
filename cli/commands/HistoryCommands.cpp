// --undo, --redo and --history: the recorded passes listed, each with its
// ID, and the stack of a folder moved back or forward.

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "Command.h"
#include "DryRunMedium.h"
#include "Messages.h"
#include "DiskMedium.h"
#include "Platform.h"
#include "System.h"
#include "history/Trail.h"
#include "history/Undo.h"

namespace {

// Whole seconds are enough here: the division drops the fraction, so 1999 ms counts as second 1.
// The "?" stays in the buffer when localtime cannot convert the time and returns null. Its result
// points to storage that the C library shares between calls, so it is formatted at once and never
// kept. The format fills 19 characters for a four-digit year.
std::string LocalTime(int64_t milliseconds) {
  const std::time_t seconds = static_cast<std::time_t>(milliseconds / 1000);
  char text[32] = "?";
  if (const std::tm* local = std::localtime(&seconds)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", local);
  return text;
}

// Takes 1 to 19 decimal digits and nothing else, so "./12", "-1" and "12a" are no IDs. `id` is
// written while the text is read: after "12a" it holds 12, so it means something only when true is
// returned.
bool IsId(const std::string& text, uint64_t& id) {
  // The limit of 19 digits keeps the sum below from overflowing: 9999999999999999999 still fits in
  // 64 unsigned bits, while some numbers of 20 digits do not.
  if (text.empty() || text.size() > 19) return false;
  id = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    id = id * 10 + static_cast<uint64_t>(c - '0');
  }
  // Zero is refused because it stands for "no pass" elsewhere, as in the result of
  // LaterPassInTheWay. Leading zeros do no harm: "007" is entry 7.
  return id != 0;
}

}  // namespace

// The texts come back untranslated, for the caller to put through Tr. The names swap roles with
// the direction: an undo goes from the new name to the old one, so `changed` speaks of the file
// under the new name and `taken` of the old name; for a redo it is the reverse.
const char* WhyNotMoved(CUndoStep::Outcome outcome, CStackMove move) {
  const bool undo = move == CStackMove::undo;
  switch (outcome) {
    case CUndoStep::gone:
      return undo ? TrNoop("not undone: the file is gone") : TrNoop("not redone: the file is gone");
    case CUndoStep::changed:
      return undo ? TrNoop("not undone: the file under the new name is another one, or it changed")
                  : TrNoop("not redone: the file under the old name is another one, or it changed");
    case CUndoStep::taken:
      return undo ? TrNoop("not undone: the old name is taken now") : TrNoop("not redone: the new name is taken now");
    case CUndoStep::refused:
      return undo ? TrNoop("not undone: the rename is refused") : TrNoop("not redone: the rename is refused");
    case CUndoStep::already:
      return undo ? TrNoop("already under its old name") : TrNoop("already under its new name");
    case CUndoStep::done:
      break;
  }
  // Null means that there is nothing to explain: RunUndo then ends the row right after the two
  // names.
  return nullptr;
}

// The spellings are ones that --name-encoding takes back (ParseEncoding in Options.cpp), so a name
// shown in a message can be typed as its value.
const char* EncodingName(NameEncoding encoding) {
  switch (encoding) {
    case NameEncoding::cp932:
      return "cp932";
    case NameEncoding::utf8:
      return "utf-8";
    case NameEncoding::bytes:
      return "bytes";
    case NameEncoding::automatic:
      break;
  }
  return "auto";
}

// `told` belongs to the caller and counts the problems already shown, so the function can be
// called after every step that may read more of the history. With told at 2 and three problems in
// the list, only the third is written and told becomes 3. This relies on problems being appended
// and never removed or reordered.
void CCommand::ReportProblems(const CHistory& history, size_t& told) {
  for (; told < history.problems.size(); ++told) {
    // "FILE: what is wrong"; the file by its full path.
    const std::string& problem = history.problems[told];
    // Only the first ": " splits the text, so a reason may hold more of them. In "a.log: cut:
    // short" it is found at 5: the file is "a.log" and the reason starts at 7. Without one, substr
    // takes the whole text as the file, and the reason must be set to empty by hand, since npos +
    // 2 would wrap round to 1.
    const size_t colon = problem.find(": ");
    m_output.Write(OutStream::err, TextKind::program, kProgramPrefix);
    m_output.WriteMessage(OutStream::err, Tr("damaged history file '{1}': {2}; what it holds after that is not used"),
                          {PathOperand((history.directory + kPathSeparator).str() + problem.substr(0, colon)),
                           ProgramOperand(colon == std::string::npos ? "" : problem.substr(colon + 2))});
    m_output.Write(OutStream::err, TextKind::program, "\n");
  }
}

// Has to come before the names of the pass are written: RunUndo calls it ahead of its heading,
// RunHistory once for each row.
void CCommand::UseNamesOf(const CHistoryPass& pass) { m_terminal.UseNamesRecordedIn(pass.encoding.str()); }

// Reached from RunUndo at two points: before the move, when UnreachableEncoding finds the
// mismatch, and after it, when MoveEntry itself reports one in its result.
int CCommand::RefuseOtherEncoding(uint64_t id, const CString& encoding) {
  return Refuse(TrNoop("pass {1} recorded its names in {2}, in which this system reads other characters: nothing "
                       "was moved; undo or redo it where the system reads names in {2}"),
                {ProgramOperand(std::to_string(id)), ProgramOperand(encoding.str())}, false);
}

// Undo and redo share this path; `move` and `undo` carry the direction, and ParseOptions has
// already refused both options together. The entry is chosen first, then checked against later
// passes and against its encoding, and only then moved. These checks return early, so the listing
// and the counts at the end are reached only after MoveEntry has run without a refusal, a busy
// folder or a foreign encoding.
int CCommand::RunUndo(const CommandOptions& options) {
  const CStackMove move = options.undo ? CStackMove::undo : CStackMove::redo;
  const bool undo = options.undo;
  CHistory history;
  if (!ReadHistory(history)) {
    m_output.Write(OutStream::err, TextKind::program,
                   std::string(kProgramPrefix) + Tr("the history cannot be read: no folder of your own holds it") + "\n");
    return kExitFileError;
  }
  size_t told = 0;
  std::vector<CHistoryEntry> entries = HistoryEntries(history);
  // Told before the entry is chosen, because the refusals below return: a reader who gets "no
  // entry" then already knows which file was damaged.
  ReportProblems(history, told);

  CString dir;
  uint64_t id = 0;
  // `id` stays 0 without an operand. Looking at the first operand is enough, since ParseOptions
  // lets --undo and --redo have one at most.
  const bool byId = !options.operands.empty() && IsId(options.operands[0].text, id);
  // The operand is turned into a folder name even when it reads as an ID, because the check for a
  // folder of that name needs it.
  if (!options.operands.empty()) {
    std::string text;
    int status = kExitRefused;
    if (!NameText(options.operands[0], TrNoop("the folder '{1}' cannot be written in {2}"),
                  m_terminal.PathsAreNames(), text, status)) {
      return status;
    }
    dir = text;
  }
  // With a folder named 12 in the current directory, "--undo 12" could mean either, and a wrong
  // guess would rename files. "./12" is no ID by IsId, so that spelling reaches the folder.
  if (byId && CFile::GetStatus(dir)) {
    return Refuse(TrNoop("'{1}' names both an entry of the history and a folder here: write ./{1} for the folder"),
                  {ArgumentOperand(dir.str())}, false);
  }
  // An empty `dir` asks for the newest fitting entry over all folders, which is why the messages
  // further down name a folder only when there is one.
  const CStackChoice choice = byId ? ChooseById(history, entries, id, move)
                                   : ChooseFromStack(history, entries, dir, move);
  const MessageOperand idOperand = ProgramOperand(std::to_string(id));
  switch (choice.refusal) {
    case CStackChoice::noEntry:
      return Refuse(TrNoop("no entry {1} in the history (--history lists them)"), {idOperand}, false);
    case CStackChoice::notAPass:
      return Refuse(TrNoop("entry {1} is an undo or a redo of pass {2}: --undo and --redo take the pass's ID"),
                    {idOperand, ProgramOperand(std::to_string(choice.other))}, false);
    case CStackChoice::alreadyThere:
      return Refuse(undo ? TrNoop("pass {1} is undone already") : TrNoop("pass {1} is not undone: nothing to redo"),
                    {idOperand}, false);
    case CStackChoice::none:
      break;
  }
  // No refusal and still no entry: there is nothing to move in this direction. The line is written
  // piece by piece instead of through Refuse, so that the remark about older files can follow in
  // the same line.
  if (!choice.entry) {
    m_output.Write(OutStream::err, TextKind::program, kProgramPrefix);
    if (dir.IsEmpty()) {
      m_output.Write(OutStream::err, TextKind::program,
                     undo ? Tr("no pass to undo in the history") : Tr("no undo to redo in the history"));
    } else {
      m_output.WriteMessage(OutStream::err,
                            undo ? Tr("no pass to undo over '{1}' in the history")
                                 : Tr("no undo to redo over '{1}' in the history"),
                            {ArgumentOperand(dir.str())});
    }
    if (history.oldFormat > 0) {
      m_output.WriteMessage(OutStream::err,
                            Tr(" ({1} files of an earlier version's history are not read: their folders were "
                               "recorded as typed)"),
                            {ProgramOperand(std::to_string(history.oldFormat))});
    }
    m_output.Write(OutStream::err, TextKind::program, "\n");
    return kExitRefused;
  }
  const CHistoryEntry& entry = *choice.entry;
  // Zero means that nothing is in the way. Say pass 5 renamed a to b and pass 7 renamed b to c:
  // undoing 5 would look for b, which is gone, so the user is sent to "--undo 7" first. The
  // problems are told before the result is used, so that damage found by this check is shown in
  // either case.
  const uint64_t inTheWay = LaterPassInTheWay(history, entries, entry, move);
  ReportProblems(history, told);
  if (inTheWay != 0) {
    return Refuse(undo ? TrNoop("pass {1} cannot be undone: pass {2} came later and renamed its files again; undo "
                                "that one first (--undo {2})")
                       : TrNoop("pass {1} cannot be redone: pass {2} came later and renamed the files it would "
                                "rename; undo that one first (--undo {2})"),
                  {ProgramOperand(std::to_string(entry.id)), ProgramOperand(std::to_string(inTheWay))}, false);
  }

  const CString otherEncoding = UnreachableEncoding(history, entry);
  ReportProblems(history, told);
  // Refused ahead of the heading, so that no line says "undoing" for a pass that will not be
  // touched.
  if (!otherEncoding.IsEmpty()) return RefuseOtherEncoding(entry.id, otherEncoding);

  // The first member gives the time and the encoding for the whole entry. An entry must have at
  // least one member, or front() has nothing to return.
  const CHistoryPass& first = *entry.members.front();
  UseNamesOf(first);
  // --quiet drops this heading and the rows, but not the refusals, the counts or the warnings
  // after the move.
  if (!options.quiet) {
    // Four whole sentences instead of one put together from words, because a translation may need
    // another word order.
    const char* what = options.dryRun ? (undo ? Tr("would undo pass {1} of {2} over {3}")
                                              : Tr("would redo pass {1} of {2} over {3}"))
                                      : (undo ? Tr("undoing pass {1} of {2} over {3}") : Tr("redoing pass {1} of {2} over {3}"));
    m_output.Write(OutStream::err, TextKind::program, kProgramPrefix);
    m_output.WriteMessage(OutStream::err, what,
                          {ProgramOperand(std::to_string(entry.id)), ProgramOperand(LocalTime(first.time)),
                           PathOperand(entry.root.str())});
    if (entry.members.size() > 1) {
      m_output.WriteMessage(OutStream::err, Tr(" ({1} folders)"),
                            {ProgramOperand(std::to_string(entry.members.size()))});
    }
    if (choice.finishing) {
      m_output.Write(OutStream::err, TextKind::program,
                     undo ? Tr(", finishing its undo that was cut short or left files behind")
                          : Tr(", finishing its redo that was cut short or left files behind"));
    }
    m_output.Write(OutStream::err, TextKind::program, "\n");
  }

  // The listing draws nothing here; it hears the moves as it hears a pass.
  m_listing.Begin(first.dir, 0, false, false, 0);
  CStackResult result;
  // Goes only to the real move; the dry run passes nullptr in its place.
  CHistoryOptions record;
  record.writeFirst = true;
  // The pair takes two observers, so this idle one fills the second place when there is no
  // m_testSeam. It is declared before the pair that refers to it and so lives longer.
  CPassObserver none;
  CObserverPair listeners(m_listing, m_testSeam ? *m_testSeam : none);
  // Both branches run the same MoveEntry, so a dry run goes through the same steps as a real one;
  // what differs is the medium and the record. The medium is handed over as a factory, which lets
  // MoveEntry make a new one whenever it needs it.
  try {
    if (options.dryRun) {
      result = MoveEntry(history, entry, move, [] { return std::make_unique<CDryRunMedium>(); }, listeners, nullptr);
    } else {
      result = MoveEntry(history, entry, move, [] { return std::make_unique<CDiskMedium>(); }, listeners, &record);
    }
  } catch (const CHistoryRefusal& refusal) {
    return ReportHistoryRefusal(refusal, false);
  }
  ReportProblems(history, told);
  if (!result.otherEncoding.IsEmpty()) return RefuseOtherEncoding(entry.id, result.otherEncoding);
  // The result says only that the lock could not be placed, not why. The attempt is repeated to
  // get the fault for a fuller message. When the second attempt ends in another way, the general
  // message below is used.
  if (!result.busy.IsEmpty() && result.lockUnplaceable) {
    CFolderLock lock;
    if (lock.TryAcquire(result.busy) == CFolderLock::Take::unplaceable) {
      TellPlaceFault(lock.Fault());
      return kExitFileError;
    }
  }
  // A folder named in `busy` means that nothing was moved, so there are no steps to list and both
  // causes end with the same status.
  if (!result.busy.IsEmpty()) {
    m_output.Write(OutStream::err, TextKind::program, kProgramPrefix);
    m_output.WriteMessage(OutStream::err,
                          result.lockUnplaceable
                              ? Tr("no lock of your own can be placed for '{1}'; nothing was moved")
                              : Tr("another copy of Nomvane is renaming in '{1}' now; nothing was moved. Run again "
                                   "when it has finished"),
                          {PathOperand(result.busy.str())});
    m_output.Write(OutStream::err, TextKind::program, "\n");
    return kExitFileError;
  }

  // Files moved, not steps: a file of a cycle moves back through its
  // stand-in name in two.
  CFileTrail moves;
  // Counts steps, unlike `moves`: a file with two steps that both fail adds two here.
  int notMoved = 0;
  bool refused = false;
  // Starts as the first folder and then follows the headings, so that a run of steps in one folder
  // gets a single heading.
  CString listedDir = first.dir;
  for (const CUndoStep& step : result.steps) {
    if (IsDone(step.outcome)) {
      moves.Moved(step.from.str(), step.to.str());
    } else {
      ++notMoved;
    }
    // Stays true once set, and is worked out before the skip for --quiet, so that being quiet does
    // not change the exit status. A refusal without an error text counts as not moved but does not
    // set it.
    refused = refused || (step.outcome == CUndoStep::refused && !step.error.IsEmpty());
    if (options.quiet) continue;
    // A run's steps under a line naming their folder, as recorded: never
    // cut from a path, where a second byte can be the separator's.
    const CString& stepDir = step.dir;
    // The first step is known by its address, since its folder can equal the starting value of
    // listedDir and would then get no heading. That works only while the loop takes the steps by
    // reference. An entry of one folder gets no headings at all.
    if (entry.members.size() > 1 && (stepDir != listedDir || &step == &result.steps.front())) {
      m_listing.Begin(stepDir, 0, false, false, 0);
      listedDir = stepDir;
      m_output.WritePath(OutStream::out, stepDir.str());
      m_output.Write(OutStream::out, TextKind::program, ":\n");
    }
    m_listing.WriteRename(OutStream::out, step.from, step.to);
    // A step with a reason ends like ": not undone: the file is gone"; a null reason adds an empty
    // text.
    const char* why = WhyNotMoved(step.outcome, move);
    m_output.Write(OutStream::out, TextKind::program, why ? std::string(": ") + Tr(why) : std::string());
    if (step.outcome == CUndoStep::refused && !step.error.IsEmpty()) {
      m_output.Write(OutStream::out, TextKind::program, " (");
      m_output.Write(OutStream::out, TextKind::messages, step.error.str());
      m_output.Write(OutStream::out, TextKind::program, ")");
    }
    m_output.Write(OutStream::out, TextKind::program, "\n");
  }
  // Written under --quiet too, and to standard output with the rows, while the warnings that
  // follow go to standard error.
  m_output.WriteMessage(OutStream::out, undo ? Tr("undone {1}, not undone {2}\n") : Tr("redone {1}, not redone {2}\n"),
                        {ProgramOperand(std::to_string(moves.Files())), ProgramOperand(std::to_string(notMoved))});
  if (result.unknown > 0) {
    m_output.Write(OutStream::err, TextKind::program, kProgramPrefix);
    m_output.WriteMessage(OutStream::err,
                          Tr("{1} renames of this pass were made but not recorded (its history is incomplete): "
                             "nothing can move them back"),
                          {ProgramOperand(std::to_string(result.unknown))});
    m_output.Write(OutStream::err, TextKind::program, "\n");
  }
  if (result.damaged) {
    m_output.Write(OutStream::err, TextKind::program,
                   std::string(kProgramPrefix) + Tr("the renames recorded behind the damage in its history are not known") +
                       "\n");
  }
  if (options.dryRun && !options.quiet) {
    m_output.Write(OutStream::err, TextKind::program, std::string(kProgramPrefix) + Tr("dry run: nothing was renamed") + "\n");
  }
  // The order of these returns ranks the outcomes: an interruption hides a refused rename, and a
  // refused rename hides files that were merely left behind.
  if (result.stopped) {
    Tell(TrNoop("interrupted: the rename under way was finished and nothing more is moved"), {});
    return kExitInterrupted;
  }
  if (refused) return kExitFileError;
  // The whole chain of || is the condition. Five files moved and one left gives kExitSomeFailed;
  // so does a pass with every step done but one rename unknown.
  return notMoved > 0 || result.unknown > 0 || result.damaged ? kExitSomeFailed : kExitDone;
}

// The rows go to standard output and the problems and the summary to standard error, so that a
// script reading the rows gets nothing else. Damaged files are told, yet the status is still
// kExitDone; only a history that cannot be read at all changes it.
int CCommand::RunHistory() {
  CHistory history;
  if (!ReadHistory(history)) {
    m_output.Write(OutStream::err, TextKind::program,
                   std::string(kProgramPrefix) + Tr("the history cannot be read: no folder of your own holds it") + "\n");
    return kExitFileError;
  }
  size_t told = 0;
  std::vector<CHistoryEntry> entries = HistoryEntries(history);
  for (const CHistoryEntry& entry : entries) {
    // Sums over the folders of one entry. `done` is the number known for certain, and `unknown` is
    // how far the true number may lie above it.
    int done = 0, failed = 0, unrecorded = 0, lost = 0, unknown = 0;
    bool ended = true;
    CHistoryStop stop = CHistoryStop::none;
    for (CHistoryPass* member : entry.members) {
      // A run shows one reason for stopping: where several members have one, the last in order is
      // kept.
      if (member->stop != CHistoryStop::none) stop = member->stop;
      // A pass that did not end is counted from its records: only it is
      // read beyond its head and end. Its last rename may have been made
      // or not.
      if (!member->ended) {
        ReadRecords(history, *member);
        // Files, as the end line counts them: at least those the renames
        // made moved, at most those they moved with the last one too.
        CFileTrail made, perhaps;
        // A refused rename moved nothing and is left out. One recorded as done goes into both
        // trails, and any other outcome only into `perhaps`, so the two differ just by what is
        // uncertain.
        for (const CHistoryRename& rename : member->renames) {
          if (rename.outcome == CHistoryRename::refused) continue;
          if (rename.outcome == CHistoryRename::done) made.Moved(rename.oldName.str(), rename.newName.str());
          perhaps.Moved(rename.oldName.str(), rename.newName.str());
        }
        // With two files surely moved and a third in doubt, the trails hold 2 and 3: done grows by
        // 2 and unknown by 1. The minimum and the absolute difference keep this right whichever
        // trail is the larger.
        done += std::min(made.Files(), perhaps.Files());
        unknown += std::abs(made.Files() - perhaps.Files());
        ended = false;
      } else {
        done += member->done;
        failed += member->failed;
        lost += member->lost;
      }
      unrecorded += member->unrecorded;
    }
    const CHistoryPass& first = *entry.members.front();
    // In the user's language, each part a message of its own; the parts
    // apart by two blanks, so that a script can still cut a row. A count
    // that holds renames of unknown outcome is what is known: at most that
    // many.
    std::string line = std::to_string(entry.id) + "  " + LocalTime(first.time) + "  ";
    // With 2 done and 1 unknown this reads "up to 3".
    const std::string counted =
        unknown > 0 ? FillMessage(Tr("up to {1}"), {std::to_string(done + unknown)}) : std::to_string(done);
    if (entry.kind == CHistoryKind::pass) {
      line += FillMessage(Tr("pass  renamed {1}  failed {2}"), {counted, std::to_string(failed)});
    } else {
      // Files that an undo or redo lost are added to those it did not move; the row of a pass does
      // not show them.
      line += FillMessage(entry.kind == CHistoryKind::undo ? Tr("undo of {1}  undone {2}  not undone {3}")
                                               : Tr("redo of {1}  redone {2}  not redone {3}"),
                          {std::to_string(entry.target), counted, std::to_string(failed + lost)});
    }
    line += "  ";
    // The first case that holds is shown, so the order is a ranking: an entry with 2 unrecorded
    // renames that also stopped on a file error reads "incomplete: 2 renames not recorded". A
    // reason for stopping likewise goes before "not ended".
    line += unrecorded > 0 ? FillMessage(Tr("incomplete: {1} renames not recorded"), {std::to_string(unrecorded)})
            : stop == CHistoryStop::fileError    ? Tr("stopped: the system refused a rename")
            : stop == CHistoryStop::unrecordable ? Tr("stopped: the history could not record a rename")
            : !ended                             ? Tr("not ended")
                                                 : Tr("complete");
    if (entry.kind == CHistoryKind::pass) {
      // Three states from two questions: all folders undone, all forward (no remark), or a
      // mixture, which is "partly undone".
      if (EveryMemberIs(history, entry, CPassState::undone)) {
        line += std::string("  ") + Tr("undone");
      } else if (!EveryMemberIs(history, entry, CPassState::forward)) {
        line += std::string("  ") + Tr("partly undone");
      }
    }
    if (entry.members.size() > 1) {
      line += "  " + FillMessage(Tr("{1} folders"), {std::to_string(entry.members.size())});
    }
    // Set anew for each row, because neighbouring passes may have been recorded in different
    // encodings.
    UseNamesOf(first);
    m_output.Write(OutStream::out, TextKind::program, line + "  ");
    m_output.WritePath(OutStream::out, entry.root.str());
    // The texts as the pass was given them, also on an undo's row, which
    // records them the other way round (from the names the files had).
    const bool reversed = entry.kind == CHistoryKind::undo;
    m_output.Write(OutStream::out, TextKind::program, "  ");
    // A pass from IMG_ to photo_ has an undo recorded as photo_ to IMG_; swapped back, both rows
    // read IMG_ -> photo_. A redo is recorded forward and needs no swap.
    const CString& search = reversed ? first.replace : first.search;
    const CString& replace = reversed ? first.search : first.replace;
    // Only a pass of --from records no search text.
    if (search.IsEmpty()) {
      m_output.Write(OutStream::out, TextKind::program, Tr("new names from a list"));
    } else {
      m_output.WriteQuoted(OutStream::out, search.str());
      m_output.Write(OutStream::out, TextKind::program, " -> ");
      m_output.WriteQuoted(OutStream::out, replace.str());
    }
    m_output.Write(OutStream::out, TextKind::program, "\n");
  }
  // Told once and after the rows, because the loop reads the records of unfinished passes and can
  // find more damage on the way.
  ReportProblems(history, told);
  m_output.Write(OutStream::err, TextKind::program, kProgramPrefix);
  m_output.WriteMessage(OutStream::err, Tr("recorded entries: {1}, in {2}"),
                        {ProgramOperand(std::to_string(entries.size())), PathOperand(history.directory.str())});
  if (history.oldFormat > 0) {
    m_output.WriteMessage(OutStream::err, Tr("; {1} files of an earlier version's history are not read"),
                          {ProgramOperand(std::to_string(history.oldFormat))});
  }
  if (history.dropped > 0) {
    // The limit is kept in bytes, and the shift by 20 turns it into MiB: 1048576 becomes 1.
    m_output.WriteMessage(OutStream::err,
                          Tr("; {1} older files were dropped (the history keeps the newest {2} runs and {3} MiB, "
                             "and always a running pass, the newest entry over each folder and a pass that a kept "
                             "undo takes back)"),
                          {ProgramOperand(std::to_string(history.dropped)), ProgramOperand(std::to_string(kHistoryRunsKept)),
                           ProgramOperand(std::to_string(kHistoryBytesKept >> 20))});
  }
  m_output.Write(OutStream::err, TextKind::program, "\n");
  return kExitDone;
}
